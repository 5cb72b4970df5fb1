#pragma once

#include "controller/command_channel.h"
#include "controller/command_sequence.h"

#include <QString>

#include <functional>

class CommandChannel;
class StartFolder;
class TraceLog;

// The operator's own buttons: stop up and down, saw on and off, zero and
// homing, and the trace saved to its file.
class ManualControls
{
public:
    ManualControls(CommandChannel &channel, const StartFolder &startFolder, TraceLog &trace);

    void raiseStop();       // stop up
    void lowerStopByHand(); // stop down
    void sawOn();           // saw on
    void sawOff();          // saw off
    void zeroAndHome();     // zero and home the axis
    void saveTrace();       // save the trace memo

private:
    // The command through the guarded send, a pause, and the guarded send
    // again: four writes on the line.
    void sendByHand(const std::function<CommandSequence(const CommandChannel::Sent &)> &send);

    CommandChannel &m_channel;
    const StartFolder &m_startFolder;
    TraceLog &m_trace;
};
