#include "database/cut_record_writer.h"

#include "core/station_error.h"
#include "core/worker_thread.h"
#include "database/database_supervisor.h"
#include "database/database_thread.h"
#include "database/station_database.h"

#include <QDir>

#include <algorithm>
#include <utility>

// What the record's thread did with the entries it was given, in their order:
// written or refused for their values, until the first that failed.
struct CutRecordWriter::Written
{
    QList<quint64> done;
    QStringList refusals;
    quint64 failedNumber = 0;
    QString failure; // empty when every entry was done
    bool lost = false;
};

CutRecordWriter::CutRecordWriter(StationDatabase &database, const QString &journalPath, QObject *parent)
    : QObject(parent), m_database(database), m_journal(journalPath), m_retryTimer(RetryEveryMs, false, this),
      m_journalThread(std::make_unique<WorkerThread>(QStringLiteral("cut journal"))),
      m_recordThread(std::make_unique<DatabaseThread>(database, QStringLiteral("cut record")))
{
    connect(&m_retryTimer, &StationTimer::timeout, this, &CutRecordWriter::retry);
    // Read here, once, as the station starts: no line may be appended before
    // the journal is known, or a cut booked at once and the station killed
    // would be lost.
    const CutJournal::Contents left = m_journal.read();
    for (const CutEntry &entry : left.entries)
        m_waiting.append({++m_booked, entry, true, true});
    m_journalHasLines = !left.entries.isEmpty() || !left.damaged.isEmpty();
    m_journalUnknown = !left.problem.isEmpty();
    m_unreadJournal = left.problem;
    // Set aside by the journal's thread, first of its work.
    m_damaged = left.damaged;
    settleJournal();
}

CutRecordWriter::~CutRecordWriter()
{
    // Whoever listened may be gone already; the threads' answers are dropped.
    blockSignals(true);
    QList<Waiting> last = m_waiting;
    // A batch under way may have committed some of them.
    for (Waiting &waiting : last)
        waiting.mayBeRecorded = waiting.mayBeRecorded || m_writing;
    const bool tryLast = !last.isEmpty() && !(m_supervisor && m_supervisor->lost());
    auto written = std::make_shared<Written>();
    if (tryLast)
        m_recordThread->post([last, written](StationDatabase &database) { *written = writeEntries(database, last); });
    m_recordThread.reset();
    const bool allIn = last.isEmpty() || (tryLast && written->failure.isEmpty());
    if (allIn && m_damaged.isEmpty() && !m_journalUnknown) {
        const quint64 upTo = m_booked;
        m_journalThread->post([this, upTo] { m_journal.empty(upTo); });
    }
    m_journalThread.reset();
}

void CutRecordWriter::holdWhileLost(DatabaseSupervisor &supervisor)
{
    m_supervisor = &supervisor;
    connect(&supervisor, &DatabaseSupervisor::back, this, [this] {
        m_heldForServer = false;
        writeNext();
        updateRetry();
    });
}

void CutRecordWriter::book(const CutEntry &entry)
{
    const quint64 number = ++m_booked;
    const bool journalled = journalTakesAppends() && m_journal.append(entry, number);
    m_waiting.append({number, entry, false, journalled});
    m_flushWanted = m_flushWanted || journalled;
    m_journalHasLines = m_journalHasLines || journalled;
    m_writingAllowed = true;
    m_bookedMeanwhile = m_bookedMeanwhile || m_writing;
    settleJournal();
    writeNext();
}

void CutRecordWriter::replayJournal()
{
    if (!m_unreadJournal.isEmpty())
        fail(std::exchange(m_unreadJournal, {}));
    m_writingAllowed = true;
    writeNext();
    checkRecovered();
}

void CutRecordWriter::tellDamaged(int lines, const QString &setAsideProblem)
{
    const QString where = QDir::toNativeSeparators(m_journal.damagedPath());
    const QString headline = QStringLiteral("Журнал резов %1: строк, не прочитанных целиком: %2; в учёт резов по ним "
                                            "ничего не записано. ")
                                 .arg(QDir::toNativeSeparators(m_journal.path()))
                                 .arg(lines);
    fail(setAsideProblem.isEmpty()
             ? headline + QStringLiteral("Они отложены в файл %1.").arg(where)
             : headline + QStringLiteral("Отложить их в файл %1 не удалось (%2): журнал оставлен как есть, "
                                         "станция повторит.")
                              .arg(where, setAsideProblem));
}

// One batch at a time, all that waits, in the order booked: a failed entry
// and everything after it wait for the retry timer, or for the server to
// come back. Each entry is committed on its own, so the journal never
// promises a row the database lost.
void CutRecordWriter::writeNext()
{
    if (m_writing || !m_writingAllowed || m_waiting.isEmpty())
        return;
    if (m_supervisor && m_supervisor->lost()) {
        m_heldForServer = true;
        return;
    }
    m_writing = true;
    m_recordThread->post([this, entries = m_waiting](StationDatabase &database) {
        const Written written = writeEntries(database, entries);
        QMetaObject::invokeMethod(
            this, [this, written] { entriesWritten(written); }, Qt::QueuedConnection);
    });
}

CutRecordWriter::Written CutRecordWriter::writeEntries(StationDatabase &database, const QList<Waiting> &entries)
{
    Written written;
    for (const Waiting &next : entries) {
        try {
            if (next.mayBeRecorded)
                writeCutEntryOnce(database, next.entry);
            else
                writeCutEntry(database, next.entry);
        } catch (const StationDatabase::ValuesRefused &error) {
            written.refusals << error.message();
        } catch (const StationError &error) {
            written.failedNumber = next.number;
            written.failure = error.message();
            written.lost = database.isLost();
            break;
        }
        written.done << next.number;
    }
    return written;
}

void CutRecordWriter::entriesWritten(const Written &written)
{
    m_writing = false;
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [&](const Waiting &waiting) { return written.done.contains(waiting.number); }),
                    m_waiting.end());
    // Refused entries leave the journal all the same: they can never be written.
    for (const QString &refusal : written.refusals)
        emit writeFailed(refusal);
    m_writeFailing = !written.failure.isEmpty();
    if (m_writeFailing) {
        auto failed = std::find_if(m_waiting.begin(), m_waiting.end(),
                                   [&](const Waiting &waiting) { return waiting.number == written.failedNumber; });
        // The commit itself may have failed after the row was written.
        if (failed != m_waiting.end())
            failed->mayBeRecorded = true;
        if (written.lost && m_supervisor) {
            m_heldForServer = true;
            m_supervisor->lostElsewhere(written.failure);
        } else {
            fail(written.failure);
        }
    }
    // Every booking gets a try of its own, also while the database fails.
    if (std::exchange(m_bookedMeanwhile, false))
        writeNext();
    settleJournal();
    updateRetry();
    checkRecovered();
}

// The user-interface thread appends only while the journal holds every
// waiting entry: otherwise the journal's thread rewrites it whole.
bool CutRecordWriter::journalTakesAppends() const
{
    return !m_rewriting && !m_journalUnknown &&
           std::all_of(m_waiting.cbegin(), m_waiting.cend(), [](const Waiting &waiting) { return waiting.journalled; });
}

// One step at a time on the journal's thread: damaged lines set aside, then
// the journal emptied when nothing waits, rewritten when it misses an entry,
// or flushed after appends.
CutRecordWriter::JournalStep CutRecordWriter::nextJournalStep() const
{
    if (!m_damaged.isEmpty())
        return JournalStep::SetAside;
    if (m_waiting.isEmpty())
        return m_journalHasLines || m_journalUnknown ? JournalStep::Empty : JournalStep::None;
    const bool missing = m_journalUnknown || std::any_of(m_waiting.cbegin(), m_waiting.cend(),
                                                         [](const Waiting &waiting) { return !waiting.journalled; });
    if (missing)
        return JournalStep::Rewrite;
    return m_flushWanted ? JournalStep::Flush : JournalStep::None;
}

void CutRecordWriter::settleJournal()
{
    if (m_journalBusy)
        return;
    const quint64 upTo = m_booked;
    switch (m_journalStep = nextJournalStep()) {
    case JournalStep::None:
        // Settled: whatever failed before, the journal holds what it must.
        m_journalFailing = false;
        return;
    case JournalStep::SetAside:
        // Safe beside the journal, they leave it: it is rewritten without them.
        runJournalStep([damaged = m_damaged](CutJournal &journal) { return journal.setAside(damaged); },
                       [this, lines = int(m_damaged.size())] {
                           m_damaged.clear();
                           for (Waiting &waiting : m_waiting)
                               waiting.journalled = false;
                           m_journalHasLines = true;
                           tellDamaged(lines, QString());
                       });
        return;
    case JournalStep::Empty:
        runJournalStep([upTo](CutJournal &journal) { return journal.empty(upTo); },
                       [this] {
                           m_journalHasLines = !m_waiting.isEmpty();
                           m_journalUnknown = false;
                       });
        return;
    case JournalStep::Rewrite: {
        QList<CutEntry> entries;
        for (const Waiting &waiting : std::as_const(m_waiting))
            entries.append(waiting.entry);
        m_rewriting = true;
        m_flushWanted = false;
        runJournalStep([entries](CutJournal &journal) { return journal.rewrite(entries); },
                       [this, upTo] {
                           for (Waiting &waiting : m_waiting)
                               waiting.journalled = waiting.journalled || waiting.number <= upTo;
                           m_journalUnknown = false;
                           m_journalHasLines = true;
                       });
        return;
    }
    case JournalStep::Flush:
        m_flushWanted = false;
        runJournalStep([](CutJournal &journal) { return journal.flush(); }, [] {});
        return;
    }
}

void CutRecordWriter::runJournalStep(std::function<QString(CutJournal &)> step, std::function<void()> done)
{
    m_journalBusy = true;
    m_journalThread->post([this, step = std::move(step), done = std::move(done)] {
        const QString problem = step(m_journal);
        QMetaObject::invokeMethod(
            this, [this, problem, done] { journalStepDone(problem, done); }, Qt::QueuedConnection);
    });
}

void CutRecordWriter::journalStepDone(const QString &problem, const std::function<void()> &done)
{
    m_journalBusy = false;
    m_rewriting = false;
    m_journalFailing = !problem.isEmpty();
    if (!m_journalFailing) {
        done();
        settleJournal();
    } else {
        if (m_journalStep == JournalStep::SetAside) {
            tellDamaged(int(m_damaged.size()), problem);
        } else {
            m_flushWanted = m_flushWanted || m_journalStep == JournalStep::Flush;
            fail(problem);
        }
        // Meanwhile another step may be due (nothing waits any more: the
        // journal is emptied, which needs no room) or none; the same one
        // waits for the retry.
        if (nextJournalStep() != m_journalStep)
            settleJournal();
    }
    updateRetry();
    checkRecovered();
}

void CutRecordWriter::retry()
{
    writeNext();
    settleJournal();
    updateRetry();
}

void CutRecordWriter::fail(const QString &reason)
{
    m_failing = true;
    emit writeFailed(reason);
}

void CutRecordWriter::updateRetry()
{
    const bool writesWait = m_writeFailing && !m_waiting.isEmpty() && !m_heldForServer;
    m_retryTimer.setEnabled(writesWait || m_journalFailing || !m_damaged.isEmpty());
}

void CutRecordWriter::checkRecovered()
{
    if (!m_failing || !m_waiting.isEmpty() || m_journalFailing || !m_damaged.isEmpty())
        return;
    m_failing = false;
    emit allWritten();
}
