#pragma once

#include "workflow/position_gate.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

class CommandChannel;
class OperatorMessages;
class OrderSession;
class ProductionRecord;
class StartFolder;
class StationDatabase;
class StatusReports;
class StickerPrinter;
struct PositionRef;
struct StationSettings;

// Choosing an order and stepping through its positions. Making a position
// current sends its target and raises the stop (each command twice, paced),
// shows the target, the picture and the sheet, and prints the sticker when
// printing is on. One position run at a time: see PositionGate. The print
// comes after the run, so that a print failure holds up neither the
// machine's advance nor the operator's next choice.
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
                   OperatorMessages &messages, ProductionRecord &record, QObject *parent = nullptr);

    // The operator chose the order at listIndex of the stored orders.
    void openOrder(int listIndex);
    // Reads the positions of the order at listIndex into the session, marks
    // those cut before from the same job file and makes the first uncut one
    // current (the first when all are).
    void loadOrder(int listIndex);
    // The operator's Next: the next position, nothing at the last one.
    void stepToNextPosition();
    // The machine's advance after the piece of position from was cut: the
    // next position, unless the station has meanwhile left from (the
    // operator chose another position, or another order was loaded).
    void advanceFrom(const PositionRef &from);
    // The operator chose the position at index of the chosen order.
    void goToPosition(int index);

    // Whether a position is being made current now.
    bool positionRunning() const { return m_gate.busy(); }
    PositionGate &gate() { return m_gate; }

    // The COORDINATESID whose sticker belongs to the current position; empty
    // when it has none.
    const QString &currentSticker() const { return m_currentSticker; }

signals:
    void sheetChanged(const QString &text);
    void pictureChanged(const QImage &picture);
    // The position's picture or its sheet line failed (a job folder without
    // the pictures, an order with a short first line): the same at every
    // position, so one notice that counts them, not an error box each time.
    void shownIncomplete(const QString &reason);
    // A position was shown whole again: the notice's line goes.
    void shownComplete();

private:
    void goToNextPosition();
    // Makes the position at index current, then prints its sticker.
    void goTo(int index, PositionForm form);
    // Everything of goTo but the print, as one position run. False when the
    // position's picture or sheet line failed: its sticker is not looked up.
    bool runPosition(int index, PositionForm form);
    void moveTwice(long double targetMm);
    void raiseStopTwice();
    void dropWithdrawnPiece();
    QHash<int, QString> readStickers(int orderId);

    OrderSession &m_session;
    const StationSettings &m_settings;
    StationDatabase &m_database;
    CommandChannel &m_channel;
    const StatusReports &m_reports;
    StickerPrinter &m_printer;
    ProductionRecord &m_record;
    PositionGate m_gate;
    // COORDINATESID of each position's label row, by position number.
    QHash<int, QString> m_stickers;
    QString m_currentSticker;
};
