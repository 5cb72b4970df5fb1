#pragma once

#include "controller/command_sequence.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

class CommandChannel;
class OrderSession;
class ProductionRecord;
class StartFolder;
class StationDatabase;
class StatusReports;
class StickerPrinter;
struct PositionRef;
struct StationSettings;

// Choosing an order and stepping through its positions. Making a position
// current is a sequence of the command scheduler: its target and the stop up
// (each command twice, paced), then the target, the picture and the sheet
// shown and the sticker printed when printing is on.
//
// The requests wait for whatever sequence plays, and for a job import:
// - each machine advance stands for a cut of its own;
// - the operator's Next stands for whatever advance is already under way:
//   pressed while a Next plays or waits, it adds nothing; and the machine's
//   advance that comes while the operator's Next plays is the one the
//   operator pressed for;
// - at most one request waits. The operator's choice of another position,
//   order or job takes the place of whatever waits: the operator has said
//   where the station goes next, and running an advance first would send the
//   stop to (and print the sticker of) a position that nobody cuts;
// - a request still waiting when the line goes away goes with it: the
//   controller holds none of it after the reconnect.
class OrderSequencer : public QObject
{
    Q_OBJECT
public:
    // The three places a position is made current; they differ in when the
    // target display changes and in the sheet text's separator.
    enum class PositionForm
    {
        First,
        Next,
        Click
    };

    OrderSequencer(OrderSession &session, const StationSettings &settings, StationDatabase &database,
                   CommandChannel &channel, const StatusReports &reports, StickerPrinter &printer,
                   ProductionRecord &record, QObject *parent = nullptr);

    // The order at listIndex of the stored orders, chosen by the operator or
    // the first one of a job just imported: its positions are read into the
    // session, those cut before from the same job file are marked and the
    // first uncut one is made current (the first when all are).
    void openOrder(int listIndex);
    // The operator's Next: the next position, nothing at the last one.
    void stepToNextPosition();
    // The machine's advance after the piece of position from was cut: 100 ms,
    // the next position, 500 ms; unless the station has meanwhile left from
    // (the operator chose another position, or another order was loaded).
    void advanceAfterCut(const PositionRef &from);
    // The operator chose the position at index of the chosen order.
    void goToPosition(int index);

    // While held (a job import runs), no position is made current: the
    // requests wait, the last choice counting, and go when it is let go.
    void holdPositions(bool held);

    // Whether a request plays or waits.
    bool positionRunning() const { return m_playing != Request::None || m_waiting.kind != Request::None; }

    // The COORDINATESID whose sticker belongs to the current position; empty
    // when it has none.
    const QString &currentSticker() const { return m_currentSticker; }

signals:
    void sheetChanged(const QString &text);
    // The current position's picture, once its stop is up; a null image when
    // the position has none.
    void pictureChanged(const QImage &picture);
    // A position was made current: the picture shown is no longer its.
    void pictureWithdrawn();
    // The position's picture or its sheet line failed (a job folder without
    // the pictures, an order with a short first line): the same at every
    // position, so one notice that counts them, not an error box each time.
    void shownIncomplete(const QString &reason);
    // A position was shown whole again: the notice's line goes.
    void shownComplete();

private:
    enum class Request
    {
        None,
        Choice,
        OperatorNext,
        MachineNext
    };
    struct Waiting
    {
        Request kind = Request::None;
        // Builds the request's sequence when its turn comes.
        std::function<CommandSequence()> build;
    };

    void request(Request kind, std::function<CommandSequence()> build);
    void playWhenFree();
    void takeTurn(CommandSequence &steps);
    CommandSequence orderLoad(int listIndex);
    CommandSequence nextPosition();
    // Makes the position at index current, then shows and prints it.
    CommandSequence positionRun(int index, PositionForm form);
    // False when the position's picture or sheet line failed: its sticker is
    // not looked up.
    bool showPosition(int num, PositionForm form);
    void dropWithdrawnPiece();
    QHash<int, QString> readStickers(int orderId, QHash<int, int> &rowsPerPosition);

    OrderSession &m_session;
    const StationSettings &m_settings;
    StationDatabase &m_database;
    CommandChannel &m_channel;
    const StatusReports &m_reports;
    StickerPrinter &m_printer;
    ProductionRecord &m_record;
    Waiting m_waiting;
    // The request whose sequence plays.
    Request m_playing = Request::None;
    // A turn for the waiting request is queued with the scheduler.
    bool m_turnQueued = false;
    bool m_held = false;
    // COORDINATESID of each position's label row, by position number.
    QHash<int, QString> m_stickers;
    QString m_currentSticker;
};
