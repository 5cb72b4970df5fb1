#pragma once

#include <QString>

#include <functional>

class CommandChannel;
class ProductionRecord;
class QLabel;
class QListWidget;
class StationTimer;
class TraceLog;
struct StationState;

// The controls the cycle monitor writes on every tick, and the two it reads.
struct MonitorControls
{
    QLabel *controllerTraceLine = nullptr; // input and output bytes
    QLabel *actualPosition = nullptr;      // actual position, red while away from the target
    QLabel *cycleFlagsLine = nullptr;      // cycle flags
    QLabel *targetLength = nullptr;        // target length, read back
    QListWidget *positionList = nullptr;   // the advance needs a selected position
};

// The status poll and cycle monitor behind the poll timer. Each tick asks for a
// status report, shows the last one, lowers the stop when a piece lies
// against it (material on, saw-out off) and moves on to the next position
// once the piece is cut (saw-out on, material off).
class CycleMonitor
{
public:
    // clickNext moves on to the next position as the Next button does; the
    // advance presses it from code, as the machine's own request.
    // The record hears of each lowering and each finished cut.
    CycleMonitor(StationState &state, CommandChannel &channel, StationTimer &pollTimer, TraceLog &trace,
                 ProductionRecord &record, std::function<void()> clickNext, const MonitorControls &controls);

    void pollTick();
    // The operator pressed Next: when the last report already says the piece
    // is cut (saw out, material gone after the lowering), that is the cut.
    void nextPressed();

    // While linkAnswering says no, a tick only shows the figures: it neither
    // lowers the stop nor moves on. Unset, every tick may act.
    void actOnlyWhile(std::function<bool()> linkAnswering) { m_linkAnswering = std::move(linkAnswering); }

    // The actual position as actualPosition shows it: tenths of a mm with one
    // decimal and "." as the decimal point (12345 -> 1234.5, -5 -> -0.5).
    static QString positionText(int tenths);
    // Whether the actual position is far enough from the target to show red.
    static bool awayFromTarget(const QString &targetText, const QString &actualText);

private:
    void showStatus(int materialBit);
    void lowerStop();
    void advance();
    void colourPosition();

    StationState &m_state;
    CommandChannel &m_channel;
    StationTimer &m_pollTimer;
    TraceLog &m_trace;
    ProductionRecord &m_record;
    std::function<void()> m_clickNext;
    std::function<bool()> m_linkAnswering;
    MonitorControls m_controls;
};
