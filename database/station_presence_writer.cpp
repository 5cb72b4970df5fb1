/*
 * Two paths lead to write(): lookAgain() queues one that is skipped when nothing differs from the
 * last row written, and the heartbeat forces one even then.
 */
#include "database/station_presence_writer.h"

#include "core/station_error.h"
#include "database/station_database.h"

#include <utility>

StationPresenceWriter::StationPresenceWriter(StationDatabase &database, std::function<StationPresence()> look,
                                             QObject *parent)
    : QObject(parent), m_database(database), m_look(std::move(look)), m_heartbeat(ReportEveryMs, true, this)
{
    connect(&m_heartbeat, &StationTimer::timeout, this, [this] { write(true); });
}

void StationPresenceWriter::lookAgain()
{
    if (m_writeScheduled)
        return;
    m_writeScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the write, so that a lookAgain() arriving during it can queue
            // another.
            m_writeScheduled = false;
            write(false);
        },
        Qt::QueuedConnection);
}

void StationPresenceWriter::write(bool evenUnchanged)
{
    if (!m_database.isConnected())
        return;
    const StationPresence now = m_look();
    if (!evenUnchanged && m_written == now)
        return;
    try {
        // Made at the first write rather than at start-up: a database that
        // cannot take it then (read-only, away) gets it once it can.
        if (!m_tableReady)
            ensureStationPresenceTable(m_database);
        m_tableReady = true;
        writeStationPresence(m_database, now);
        m_written = now;
    } catch (const StationError &error) {
        // Forgetting both makes the next look check the table again and write even an unchanged
        // presence.
        m_tableReady = false;
        m_written.reset();
        emit writeFailed(error.message());
    }
}
