#pragma once

#include "database/cut_record.h"
#include "database/station_presence.h" // the progress texts
#include "workflow/order_session.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CutRecordWriter;
class EventLog;
class StartFolder;
class StationDatabase;
class StatusReports;
class TraceLog;

// The production record of the cutting workflow: every position made current
// is a visit that ends cut or skipped, stored through the cut record's
// journal and in the event log, and marked in the order session. A cut is
// the piece under the stop cut by the saw (the cycle monitor's rule); it is
// booked to the piece's own position, wherever the operator has gone
// meanwhile. A position left while its piece is still under the stop is
// neither: the piece decides (cut, or taken away and so skipped). A failed
// write never holds up the cycle: it is traced and reported by failing(),
// without a box that would stop the advance until someone closes it.
class ProductionRecord : public QObject
{
    Q_OBJECT
public:
    ProductionRecord(OrderSession &session, StationDatabase &database, CutRecordWriter &writer,
                     const StatusReports &reports, const StartFolder &startFolder, TraceLog &trace, EventLog &events,
                     QObject *parent = nullptr);

    // At start-up: makes the record's tables in a database from before them
    // and writes the cuts a station left in the journal. A failure is
    // reported and the station runs on.
    void prepare();

    // A new order is about to replace the chosen one: the current visit ends.
    void orderLeaving();
    // The session holds a new load of an order: the positions cut before
    // from the same job file (same order name and content) are marked, and
    // those with a piece booked broken, wherever it was marked.
    // Returns the index to start at: the first uncut position, or 0.
    int markEarlierCuts();
    // The session's current position is being made current; a position made
    // current again is the same visit.
    void positionCurrent();
    // The saw cut the piece under the stop, with the axis at axisTenths: a
    // position's piece is booked to it, a piece cut by hand to the event log.
    void pieceCut(const PieceUnderStop &piece, int axisTenths);
    // The piece under the stop was taken away uncut.
    void pieceWithdrawn(const PieceUnderStop &piece);
    // A piece of position num of that order (its name and content) was found
    // broken: when the order is the chosen one, its position is not done.
    void pieceBroken(const QString &orderName, const QString &orderSource, int num, const QString &reason);

    // A job was imported: noted in the log (the import kept its file with
    // the orders, so that a restarted station finds the pictures again).
    void jobImported(const QString &jobFilePath, int orders, int positions);
    // The job file kept with the stored orders; empty when there is none.
    QString storedJobFile();

    // The clock of the record's times; the wall clock unless a test sets one.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

signals:
    // A position's piece was cut (not one cut by hand); the order session's
    // load it belonged to may have been replaced since.
    void positionCut(const OrderedPosition &piece);
    // "Порезано N из M" of the chosen order.
    void progressChanged(const QString &text);
    // The chosen order is all cut (its notice), or a new order is chosen (empty).
    void orderDoneChanged(const QString &text);
    // The record could not be read or written; reason says why.
    void failing(const QString &reason);
    // Everything booked is stored again after a failure.
    void working();

private:
    struct Visit
    {
        OrderedPosition where;
        bool cut = false;
    };

    void leaveVisit();
    void markBrokenIn(int num, const QString &reason);
    void book(const OrderedPosition &position, PositionOutcome outcome, int axisTenths);
    bool tryStore(const std::function<void()> &work);
    void reportFailure(const QString &reason);
    void showProgress(bool justCut);
    QString stationName();

    OrderSession &m_session;
    StationDatabase &m_database;
    CutRecordWriter &m_writer;
    const StatusReports &m_reports;
    const StartFolder &m_startFolder;
    TraceLog &m_trace;
    EventLog &m_events;
    std::optional<Visit> m_visit;
    QString m_stationName;
};
