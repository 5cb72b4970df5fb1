#pragma once

#include "workflow/position_gate.h"

#include <QString>

class CommandChannel;
class OperatorMessages;
class PictureBox;
class ProductionRecord;
class QLabel;
class QListWidget;
class StationDatabase;
class StickerPrinter;
struct StationSettings;
struct StationState;

// The controls the order and position sequence drives.
struct SequencingControls
{
    QListWidget *orderList = nullptr;      // orders
    QListWidget *positionList = nullptr;   // positions of the chosen order
    QLabel *targetLength = nullptr;        // target length
    QLabel *sheetLabel = nullptr;          // sheet text
    PictureBox *positionPicture = nullptr; // picture of the current position
};

// Choosing an order and stepping through its positions. Making a position
// current sends its target and raises the stop (each command twice, paced),
// shows the target, the picture and the sheet, and prints the sticker when
// printing is on. One position run at a time: see PositionGate. The print
// comes after the run, so that a print failure's message box holds up
// neither the machine's advance nor the operator's next choice.
class OrderSequencer
{
public:
    // The three places a position is made current; they differ in when the
    // target label changes and in the sheet text's separator.
    enum class PositionForm
    {
        First,
        Next,
        Click
    };

    OrderSequencer(StationState &state, const StationSettings &settings, StationDatabase &database,
                   CommandChannel &channel, StickerPrinter &printer, OperatorMessages &messages,
                   ProductionRecord &record, const SequencingControls &controls);

    // The operator chose an order in orderList.
    void openChosenOrder();
    // Fills positionList with the positions of the order, marks those cut
    // before and makes the first uncut one current (the first when none is).
    void LoadOrderPositions(const QString &orderId);
    // The operator's Next: the next position, nothing at the last one. While
    // a position is being made current it may wait or add nothing (see
    // PositionGate).
    void stepToNextPosition();
    // The same Next, pressed by the machine's advance after a cut.
    void advanceAfterCut();
    // The operator chose a position in positionList.
    void goToChosenPosition();
    // Makes the selected entry of positionList current, then prints its sticker.
    void GoToPosition(PositionForm form);

    PositionGate &gate() { return m_gate; }

private:
    void goToNextPosition();
    // Everything of GoToPosition but the print, as one position run.
    void runPosition(PositionForm form);
    void sendTwice(const QString &command, int pauseAfterSecondMs);
    void lookUpSticker();
    void showTarget();
    QString chosenOrderName(const QString &orderId) const;

    StationState &m_state;
    const StationSettings &m_settings;
    StationDatabase &m_database;
    CommandChannel &m_channel;
    StickerPrinter &m_printer;
    ProductionRecord &m_record;
    SequencingControls m_controls;
    PositionGate m_gate;
};
