#pragma once

#include "controller/machine_status.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CommandChannel;
class OrderSequencer;
class OrderSession;
class ProductionRecord;
class StatusReports;
class TraceLog;

// What the poll shows on every tick: the trace lines of the controller's
// values and of the cycle, and the actual position with whether it is away
// from the target shown.
struct CycleDisplay
{
    QString controllerLine; // "DIN = 5  == ControllerOut = 2 Otezd 0"
    QString flagsLine;      // "vyhod_pila = 1 Perehod = 0 mat = 0"
    QString actualPosition; // "1234.5"
    bool awayFromTarget = false;
};

// The status poll and cycle monitor behind the poll timer. Each tick asks for
// a status report and shows the last one. When a piece lies against the stop
// (material on, saw out off) and none is under it yet, it lowers the stop for
// it; when the piece under the stop is cut (saw out on, material gone) it
// books the cut to the piece's own position and moves on to the next position
// when that position is still the current one. A piece lowered for at a
// length sent by hand is booked as a cut by hand, with its own length: the
// current position stays as it is. Nothing lowers or moves on while the
// controller is not answering, nor after a reconnect until a target has been
// sent again; nothing is lowered while a command sequence plays or waits.
class CycleMonitor : public QObject
{
    Q_OBJECT
public:
    CycleMonitor(OrderSession &session, OrderSequencer &sequencer, CommandChannel &channel,
                 const StatusReports &reports, ProductionRecord &record, TraceLog &trace, QObject *parent = nullptr);

    void pollTick();
    // The operator pressed Next: when the last report already says the piece
    // under the stop is cut, that is its cut (and the operator's Next its advance).
    void nextPressed();

    // While linkAnswering says no, a tick only shows the figures. Unset,
    // every tick may act.
    void actOnlyWhile(std::function<bool()> linkAnswering) { m_linkAnswering = std::move(linkAnswering); }

    // The actual position as shown: tenths of a mm with one decimal and "."
    // as the decimal point (12345 -> 1234.5, -5 -> -0.5).
    static QString positionText(int tenths);
    // Whether the axis is far enough from the target to show red: more than
    // 0.3 mm away.
    static bool awayFromTarget(long double targetMm, int actualTenths);

signals:
    void displayChanged(const CycleDisplay &display);

private:
    void show(const MachineStatus &status);
    bool pieceIsCut(const MachineStatus &status) const;
    void lowerStop();
    void lowerForPiece();
    void bookCut(const MachineStatus &status);

    OrderSession &m_session;
    OrderSequencer &m_sequencer;
    CommandChannel &m_channel;
    const StatusReports &m_reports;
    ProductionRecord &m_record;
    TraceLog &m_trace;
    std::function<bool()> m_linkAnswering;

    // What the display was last made from: the poll ticks ten times a second
    // and the labels change only when one of these does.
    struct DisplaySource
    {
        MachineStatus status;
        bool pieceUnderStop = false;
        long double comparedTarget = 0; // the last length sent, else the target shown
        friend bool operator==(const DisplaySource &, const DisplaySource &) = default;
    };
    std::optional<DisplaySource> m_shown;
};
