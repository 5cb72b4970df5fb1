#pragma once

#include "core/station_timer.h"
#include "database/cut_journal.h"
#include "database/cut_record.h"

#include <QList>
#include <QObject>
#include <QString>

class DatabaseSupervisor;
class StationDatabase;

// Books the cut record's entries so that none is lost: each goes to a journal
// file on disk before the machine goes on, and into the database from the
// event loop, where a committed transaction's disk flush holds nobody up.
// A station killed in between finds the entry in the journal at its next
// start; a database or disk that fails keeps the entries waiting, in the
// order booked, until a retry gets them in.
class CutRecordWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int RetryEveryMs = 3000;

    // Reads what a station left in the journal; replayJournal() writes it.
    CutRecordWriter(StationDatabase &database, const QString &journalPath, QObject *parent = nullptr);
    // A last try to write what waits; never throws. What still fails stays in
    // the journal for the next start.
    ~CutRecordWriter() override;

    // Adds the entry to the journal and flushes it to disk before returning,
    // then writes it to the database from the event loop (a committed
    // transaction costs a disk flush; the caller, the machine's advance, must
    // not wait for it). Never throws: an entry the journal cannot take (disk
    // full) waits in memory, retried like a failed database write, and goes
    // into the journal as soon as the disk takes it.
    void book(const CutEntry &entry);

    // At start-up, with the database connected and the record's tables made:
    // the entries a station left in the journal (killed between the cut and
    // the database write) are written, each once: one whose row is in the
    // record already (same time to the millisecond, station, order name,
    // position number and outcome) is not written again.
    void replayJournal();

    // While the supervisor has the database server lost, waiting entries
    // stay quiet (the supervisor told the operator once) and are written
    // when it is back, instead of failing at every retry.
    void holdWhileLost(const DatabaseSupervisor &supervisor);

    // Entries booked but not yet in the database.
    int waitingCount() const { return int(m_waiting.size()); }

signals:
    // At every failed write, of the database or the journal, with the
    // engine's or the file system's text. An entry the database refuses for
    // its values (a character outside its code page) can never be written: it
    // is reported here and dropped, so that it holds up no later entry.
    void writeFailed(const QString &reason);
    // Everything booked is in the database again after a failure.
    void allWritten();

private:
    struct Waiting
    {
        CutEntry entry;
        // Loaded from the journal or once failed: its row may be committed
        // already, so it is looked for first.
        bool mayBeRecorded = false;
    };

    void scheduleWrite();
    void writeWaiting();
    bool updateJournal();
    QList<CutEntry> waitingEntries() const;

    StationDatabase &m_database;
    CutJournal m_journal;
    StationTimer m_retryTimer;
    QList<Waiting> m_waiting;
    QString m_unreadJournal;
    // The journal holds exactly the waiting entries, so a new one is
    // appended; otherwise the next change rewrites it whole.
    bool m_journalExact = true;
    bool m_writeScheduled = false;
    bool m_failing = false;
    const DatabaseSupervisor *m_supervisor = nullptr;
};
