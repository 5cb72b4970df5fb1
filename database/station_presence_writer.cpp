/*
 * Writes the station's row with at most one write in flight. lookAgain() and the heartbeat both
 * lead to write(), which takes a fresh look and posts the database work to m_writer; the outcome
 * returns by a queued call to written(), which frees the way for the next write. The posted work
 * alone touches m_tableReady, while the other state stays on the thread that made the object.
 */
#include "database/station_presence_writer.h"

#include "core/station_error.h"
#include "database/database_thread.h"
#include "database/station_database.h"

#include <utility>

StationPresenceWriter::StationPresenceWriter(StationDatabase &database, std::function<StationPresence()> look,
                                             QObject *parent)
    : QObject(parent), m_database(database), m_look(std::move(look)), m_heartbeat(ReportEveryMs, true, this),
      m_writer(std::make_unique<DatabaseThread>(database, QStringLiteral("station row")))
{
    connect(&m_heartbeat, &StationTimer::timeout, this, [this] { write(true); });
}

StationPresenceWriter::~StationPresenceWriter() = default;

void StationPresenceWriter::lookAgain()
{
    // Several calls before the event loop runs again end in a single look.
    if (m_writeScheduled)
        return;
    m_writeScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_writeScheduled = false;
            write(false);
        },
        Qt::QueuedConnection);
}

void StationPresenceWriter::write(bool evenUnchanged)
{
    if (m_writing) {
        // A waiting heartbeat is not lost: false followed by true gives true, and a later false
        // leaves it true.
        m_writeAgain = m_writeAgain.value_or(false) || evenUnchanged;
        return;
    }
    if (!m_database.place().open)
        return;
    const StationPresence now = m_look();
    // An empty m_written equals no presence, so the first write and the one after a failure go out
    // even when nothing has changed.
    if (!evenUnchanged && m_written == now)
        return;
    m_writing = true;
    // The table is made at the first write rather than at start-up: a
    // database that cannot take it then (read-only, away) gets it once it can.
    m_writer->post([this, now](StationDatabase &database) {
        QString failure;
        try {
            if (!m_tableReady)
                ensureStationPresenceTable(database);
            m_tableReady = true;
            writeStationPresence(database, now);
        } catch (const StationError &error) {
            // Any failure makes the next write check the table again.
            m_tableReady = false;
            failure = error.message();
        }
        QMetaObject::invokeMethod(
            this, [this, now, failure] { written(now, failure); }, Qt::QueuedConnection);
    });
}

void StationPresenceWriter::written(const StationPresence &presence, const QString &failure)
{
    m_writing = false;
    if (failure.isEmpty()) {
        m_written = presence;
    } else {
        m_written.reset();
        emit writeFailed(failure);
    }
    if (const std::optional<bool> again = std::exchange(m_writeAgain, std::nullopt))
        write(*again);
}
