#pragma once

#include "database/cut_record.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class EventLog;
class OperatorMessages;
class QLabel;
class QListWidget;
class QListWidgetItem;
class StationDatabase;
class TraceLog;
struct StationState;

// Where the record shows itself: the marks in the position list, the chosen
// order's progress and the notice that an order is done (the labels may be
// absent).
struct RecordControls
{
    QListWidget *positionList = nullptr;
    QLabel *orderProgress = nullptr;
    QLabel *orderDoneNotice = nullptr;
};

// The production record of the cutting workflow: every position made current
// is a visit that ends cut or skipped, stored in the database and the event
// log, and marked in the position list. A cut is the cycle monitor's own
// rule: the stop went down for a piece, then the material left and the saw
// came out. The database write waits for the event loop, so it runs in the
// advance's idle pause instead of in front of it (a committed transaction
// costs a disk flush). A failed write never holds up the cycle: it is
// traced, and the notice under the progress says so, without a box that
// would stop the advance until someone closes it.
class ProductionRecord
{
public:
    ProductionRecord(StationState &state, StationDatabase &database, TraceLog &trace, OperatorMessages &messages,
                     EventLog &events, const RecordControls &controls);
    // Writes what is still waiting.
    ~ProductionRecord();
    ProductionRecord(const ProductionRecord &) = delete;
    ProductionRecord &operator=(const ProductionRecord &) = delete;

    // At start-up: makes the record's tables in a database from before them.
    // When that fails the operator is told once and the station runs on.
    void prepare();

    // The position list holds a new order: the previous visit ends, the
    // entries cut before (matched by order name, number and target) are
    // marked. Returns the row to start at: the first uncut entry, or 0.
    int orderLoaded(const QString &orderName);
    // The entry at row is being made current: a new visit.
    void positionCurrent(int row, int num, long double targetMm);
    // The cycle monitor lowered the stop for a piece.
    void stopLowered();
    // The saw is out and the material gone after a lowering: the piece of
    // that lowering is cut (once, however often this is heard).
    void pieceCut();

    // A job was imported: noted in the log, and its file kept so that a
    // restarted station finds the pictures again.
    void jobImported(const QString &jobFilePath, int orders, int positions);
    // The job file kept with the stored orders; empty when there is none.
    QString storedJobFile();

    // The clock of the record's times; the wall clock unless a test sets one.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

private:
    struct Visit
    {
        int row = -1;
        int num = 0;
        long double targetMm = 0;
        bool cut = false;
    };

    void leaveVisit();
    void writeWaiting();
    void record(PositionOutcome outcome);
    bool tryStore(const std::function<void()> &write);
    void markCut(int row);
    void showProgress();
    QString stationName();

    StationState &m_state;
    StationDatabase &m_database;
    TraceLog &m_trace;
    OperatorMessages &m_messages;
    EventLog &m_events;
    RecordControls m_controls;
    QString m_orderName;
    Visit m_visit;
    bool m_lowered = false;
    bool m_failureShown = false;
    QString m_stationName;
    QList<CutEntry> m_waiting;
    QObject m_writeContext; // ends a scheduled write with the record
};

// Whether the position list marks the entry as cut.
bool isMarkedCut(const QListWidgetItem *item);

// What the operator sees of the chosen order's progress.
QString orderProgressText(int cut, int positions);
QString orderDoneText(const QString &orderName);
