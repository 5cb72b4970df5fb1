#pragma once

#include "core/station_timer.h"
#include "database/broken_pieces.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class DatabaseThread;
class StationDatabase;
class WorkerThread;

// A piece to book broken, with where its job-file lines are: the id of its
// order's row in the job tables as the station loaded it (0 when not known,
// a piece of an order that is not loaded here).
struct BreakageBooking
{
    BrokenPiece piece;
    int orderId = 0;
};

// Books broken pieces as the cut record books cuts: nothing lost and nobody
// waits. Each booking goes to a journal file of its own (on a thread of its
// own) and into the database on a thread with a connection of its own; the
// job tables give it the order's first line and the piece's own job-file
// line there. A database that cannot take a booking now keeps it waiting, in
// the order booked, retried until it can; a station stopped meanwhile finds
// it in the journal at its next start.
class BrokenPieceWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int RetryEveryMs = 3000;

    // Reads what an earlier run left in the journal; start() writes it.
    BrokenPieceWriter(StationDatabase &database, const QString &journalPath, QObject *parent = nullptr);
    // What is posted is finished; what still waits stays in the journal.
    ~BrokenPieceWriter() override;

    // At start-up, with the database connected and its tables made: the
    // bookings from the journal are written, and bookings from now on.
    void start();
    // Returns at once.
    void book(const BreakageBooking &booking);
    // Whether the piece of that code was booked through here in this run or
    // waits from an earlier one.
    bool holds(const QString &pieceCode) const { return m_codes.contains(pieceCode); }
    int waitingCount() const { return int(m_waiting.size()); }

signals:
    // The piece is in the database, as written (with its job-file lines).
    void written(const BrokenPiece &piece);
    // The piece was booked broken before, elsewhere: that earlier booking;
    // nothing was written.
    void bookedAlready(const BrokenPiece &earlier, const BrokenPiece &refused);
    // A write failed; the booking waits and is retried, unless the database
    // refused its values (then it can never be written and is dropped).
    void writeFailed(const QString &reason);
    // Everything booked is in the database again after a failure.
    void allWritten();

private:
    void reportJournalProblem(const QString &problem);
    struct Outcome;

    static Outcome writeOne(StationDatabase &database, BreakageBooking booking);
    void writeNext();
    void done(const Outcome &outcome);
    void forget(const QString &pieceCode);

    QString m_journalPath;
    QList<BreakageBooking> m_waiting;
    QSet<QString> m_codes;
    bool m_started = false;
    bool m_writing = false;
    // A failure was told since everything was last written.
    bool m_failureTold = false;
    StationTimer m_retryTimer{RetryEveryMs, false};
    std::unique_ptr<WorkerThread> m_journalThread;
    std::unique_ptr<DatabaseThread> m_databaseThread;
};
