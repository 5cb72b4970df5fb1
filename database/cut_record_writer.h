#pragma once

#include "core/station_timer.h"
#include "database/cut_journal.h"
#include "database/cut_record.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class DatabaseSupervisor;
class DatabaseThread;
class StationDatabase;
class WorkerThread;

// Books the cut record's entries so that none is lost and nobody waits: each
// goes to a journal file before the machine goes on, and into the database on
// a thread of the record's own, over a connection of its own that commits
// each entry by itself (no other transaction, a job import's, can take an
// entry with it). The journal's flushes and rewrites have a thread of their
// own as well, so a slow disk holds up neither the machine nor the database
// writes. A station killed in between finds the entry in the journal at its
// next start; a database or disk that fails keeps the entries waiting, in the
// order booked, until a retry gets them in.
class CutRecordWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int RetryEveryMs = 3000;

    // Reads what a station left in the journal, once, as the station starts;
    // replayJournal() writes it.
    CutRecordWriter(StationDatabase &database, const QString &journalPath, QObject *parent = nullptr);
    // A last try to write what waits; never throws. What still fails stays in
    // the journal for the next start. Waits for the record's threads.
    ~CutRecordWriter() override;

    // Returns at once. The entry's line is handed to the system before this
    // returns, one small write and no flush (a killed station keeps it), and
    // flushed to the disk by the journal's thread; the entry is written to
    // the database by the record's thread. Never throws: an entry the journal
    // cannot take now (disk full, or the journal's thread rewriting it after
    // such a failure) waits in memory, and the journal's thread rewrites the
    // journal with it, retried like a failed database write until the disk
    // takes it.
    void book(const CutEntry &entry);

    // At start-up, with the database connected and the record's tables made:
    // the entries a station left in the journal (killed between the cut and
    // the database write) are written, each once: one whose row is in the
    // record already (same time to the millisecond, station, order name,
    // position number and outcome) is not written again. A journal line that
    // does not read back whole is booked nowhere: it is set aside, added to
    // the journal's name with ".damaged" after it, and told once.
    void replayJournal();

    // While the supervisor has the database server lost, waiting entries
    // stay quiet (the supervisor told the operator once) and are written
    // when it is back, instead of failing at every retry. A loss the record's
    // own connection finds first is handed to the supervisor.
    void holdWhileLost(DatabaseSupervisor &supervisor);

    // Entries booked (or left in the journal) but not yet in the database.
    int waitingCount() const { return int(m_waiting.size()); }

signals:
    // At every failed write, of the database or the journal, with the
    // engine's or the file system's text; also once for damaged journal
    // lines. An entry the database refuses for its values (a character
    // outside its code page) can never be written: it is reported here and
    // dropped, so that it holds up no later entry.
    void writeFailed(const QString &reason);
    // Everything booked is in the database again after a failure.
    void allWritten();

private:
    struct Waiting
    {
        quint64 number = 0; // running number, in the order booked
        CutEntry entry;
        // Loaded from the journal or once failed: its row may be committed
        // already, so it is looked for first.
        bool mayBeRecorded = false;
        bool journalled = false;
    };
    struct Written;

    static Written writeEntries(StationDatabase &database, const QList<Waiting> &entries);
    void writeNext();
    void entriesWritten(const Written &written);
    enum class JournalStep
    {
        None,
        SetAside,
        Empty,
        Rewrite,
        Flush,
    };

    bool journalTakesAppends() const;
    JournalStep nextJournalStep() const;
    void settleJournal();
    void runJournalStep(std::function<QString(CutJournal &)> step, std::function<void()> done);
    void journalStepDone(const QString &problem, const std::function<void()> &done);
    void tellDamaged(int lines, const QString &setAsideProblem);
    void retry();
    void fail(const QString &reason);
    void updateRetry();
    void checkRecovered();

    StationDatabase &m_database;
    CutJournal m_journal;
    StationTimer m_retryTimer;
    QList<Waiting> m_waiting;
    quint64 m_booked = 0;
    // Journal lines that did not read back whole, until they are set aside.
    QList<QByteArray> m_damaged;
    // The journal could not be read: it is rewritten before it is trusted.
    bool m_journalUnknown = false;
    QString m_unreadJournal;
    bool m_journalHasLines = false;
    bool m_flushWanted = false;
    bool m_journalBusy = false;
    // The step under way, or the last one.
    JournalStep m_journalStep = JournalStep::None;
    bool m_rewriting = false;
    bool m_journalFailing = false;
    // Entries loaded from the journal wait for replayJournal() or a booking.
    bool m_writingAllowed = false;
    bool m_writing = false;
    bool m_bookedMeanwhile = false;
    bool m_writeFailing = false;
    bool m_heldForServer = false;
    bool m_failing = false;
    DatabaseSupervisor *m_supervisor = nullptr;
    std::unique_ptr<WorkerThread> m_journalThread;
    std::unique_ptr<DatabaseThread> m_recordThread;
};
