#pragma once

#include <QString>

class CommandChannel;
class QWidget;
class TraceLog;
struct StationState;

// The operator's own buttons: stop up and down, saw on and off, zero and
// homing, and the trace memo shown, hidden and saved.
class ManualControls
{
public:
    ManualControls(const StationState &state, CommandChannel &channel, TraceLog &trace, QWidget *memo);

    void raiseStop();       // stop up
    void lowerStopByHand(); // stop down
    void sawOn();           // saw on
    void sawOff();          // saw off
    void zeroAndHome();     // zero and home the axis
    void showOrHideTrace(); // show or hide the trace memo
    void saveTrace();       // save the trace memo

private:
    // The command through the guarded send, a pause, and the guarded send
    // again: four writes on the line.
    void sendByHand(const QString &command);

    const StationState &m_state;
    CommandChannel &m_channel;
    TraceLog &m_trace;
    QWidget *m_memo;
};
