#pragma once

#include <QString>

#include <functional>

class CommandChannel;
class QLabel;
class QListWidget;
class StationTimer;
class TraceLog;
struct StationState;

// The controls the cycle monitor writes on every tick, and the two it reads.
struct MonitorControls
{
    QLabel *Label_Info = nullptr;    // input and output bytes
    QLabel *Label_CurrPoz = nullptr; // actual position, red while away from the target
    QLabel *Label8 = nullptr;        // cycle flags
    QLabel *Label1 = nullptr;        // target length, read back
    QListWidget *ListBox2 = nullptr; // the advance needs a selected position
};

// The status poll and cycle monitor behind Timer1. Each tick asks for a
// status report, shows the last one, lowers the stop when a piece lies
// against it (material on, saw-out off) and moves on to the next position
// once the piece is cut (saw-out on, material off).
class CycleMonitor
{
public:
    // clickNext moves on to the next position as the Next button does; the
    // advance presses it from code, as the machine's own request.
    CycleMonitor(StationState &state, CommandChannel &channel, StationTimer &timer1, TraceLog &trace,
                 std::function<void()> clickNext, const MonitorControls &controls);

    void Timer1Timer();

    // The actual position as Label_CurrPoz shows it: tenths of a mm with one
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
    StationTimer &m_timer1;
    TraceLog &m_trace;
    std::function<void()> m_clickNext;
    MonitorControls m_controls;
};
