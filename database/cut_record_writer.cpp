#include "database/cut_record_writer.h"

#include "core/station_error.h"
#include "database/database_supervisor.h"
#include "database/station_database.h"

#include <utility>

CutRecordWriter::CutRecordWriter(StationDatabase &database, const QString &journalPath, QObject *parent)
    : QObject(parent), m_database(database), m_journal(journalPath), m_retryTimer(RetryEveryMs, false, this)
{
    connect(&m_retryTimer, &StationTimer::timeout, this, &CutRecordWriter::writeWaiting);
    // Read now, before any booking could rewrite the file without them.
    const CutJournal::Contents left = m_journal.read();
    for (const CutEntry &entry : left.entries)
        m_waiting.append({entry, true});
    m_journalExact = left.whole && left.problem.isEmpty();
    m_unreadJournal = left.problem;
}

CutRecordWriter::~CutRecordWriter()
{
    // Whoever listened may be gone already.
    blockSignals(true);
    if (!m_waiting.isEmpty() || !m_journalExact)
        writeWaiting();
}

void CutRecordWriter::holdWhileLost(const DatabaseSupervisor &supervisor)
{
    m_supervisor = &supervisor;
    connect(&supervisor, &DatabaseSupervisor::back, this, &CutRecordWriter::writeWaiting);
}

void CutRecordWriter::book(const CutEntry &entry)
{
    m_waiting.append({entry, false});
    const bool journalled = m_journalExact ? m_journal.append(entry) : m_journal.rewrite(waitingEntries());
    m_journalExact = journalled;
    scheduleWrite();
    if (!journalled) {
        m_failing = true;
        emit writeFailed(m_journal.problem());
    }
}

void CutRecordWriter::replayJournal()
{
    if (!m_unreadJournal.isEmpty()) {
        m_failing = true;
        emit writeFailed(std::exchange(m_unreadJournal, {}));
    }
    writeWaiting();
}

void CutRecordWriter::scheduleWrite()
{
    if (m_writeScheduled)
        return;
    m_writeScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_writeScheduled = false;
            writeWaiting();
        },
        Qt::QueuedConnection);
}

// In the order booked: a failed entry and everything after it wait for the
// retry timer, or for the server to come back. Each entry is committed on its own, so the journal never
// promises a row the database lost.
void CutRecordWriter::writeWaiting()
{
    QStringList failures;
    bool committed = false;
    bool heldForServer = false;
    while (!m_waiting.isEmpty()) {
        Waiting &next = m_waiting.first();
        try {
            if (next.mayBeRecorded)
                writeCutEntryOnce(m_database, next.entry);
            else
                writeCutEntry(m_database, next.entry);
        } catch (const StationDatabase::ValuesRefused &error) {
            failures << error.message();
            m_waiting.removeFirst();
            committed = true; // it leaves the journal all the same
            continue;
        } catch (const StationError &error) {
            // The commit itself may have failed after the row was written.
            next.mayBeRecorded = true;
            if (m_supervisor && m_supervisor->lost()) {
                heldForServer = true;
                break;
            }
            failures << error.message();
            m_failing = true;
            break;
        }
        m_waiting.removeFirst();
        committed = true;
    }
    if ((committed || !m_journalExact) && !updateJournal()) {
        failures << m_journal.problem();
        m_failing = true;
    }
    m_retryTimer.setEnabled(!m_waiting.isEmpty() && !heldForServer);
    const bool recovered = m_waiting.isEmpty() && m_failing;
    if (recovered)
        m_failing = false;
    for (const QString &failure : std::as_const(failures))
        emit writeFailed(failure);
    if (recovered)
        emit allWritten();
}

bool CutRecordWriter::updateJournal()
{
    m_journalExact = m_journal.rewrite(waitingEntries());
    return m_journalExact;
}

QList<CutEntry> CutRecordWriter::waitingEntries() const
{
    QList<CutEntry> entries;
    for (const Waiting &waiting : m_waiting)
        entries.append(waiting.entry);
    return entries;
}
