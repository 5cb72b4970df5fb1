/*
 * Turns the operator's manual buttons into command sequences played on the channel. The stop and
 * saw buttons share one helper that sends their command, waits 150 ms and sends it again, while
 * homing is played a single time and the trace lines go to a file without touching the channel.
 */
#include "workflow/manual_controls.h"

#include "controller/command_channel.h"
#include "core/start_folder.h"
#include "core/trace_log.h"
#include "workflow/trace_log_file.h"

#include <memory>

ManualControls::ManualControls(CommandChannel &channel, const StartFolder &startFolder, TraceLog &trace)
    : m_channel(channel), m_startFolder(startFolder), m_trace(trace)
{}

void ManualControls::sendByHand(const std::function<CommandSequence(const CommandChannel::Sent &)> &send)
{
    // Sent twice, as the line has no acknowledgement; a first send the
    // station refused (the port closed) is not tried again, so that one
    // press gives one message.
    auto refused = std::make_shared<bool>(false);
    // The flag lives on the heap, held by both lambdas, because the repeat step can run after this
    // method has returned.
    m_channel.play(
        send([refused](bool sent) { *refused = !sent; }).pause(150).thenInsert([send, refused](CommandSequence &steps) {
            // Tested when the step is reached, not when the sequence is built, so it sees what the
            // first send reported.
            if (!*refused)
                steps.append(send({}));
        }));
}

void ManualControls::raiseStop()
{
    sendByHand([this](const CommandChannel::Sent &sent) { return m_channel.raiseStop(sent); });
}

void ManualControls::lowerStopByHand()
{
    sendByHand([this](const CommandChannel::Sent &sent) { return m_channel.lowerStop(sent); });
}

void ManualControls::sawOn()
{
    sendByHand([this](const CommandChannel::Sent &sent) { return m_channel.sawOn(sent); });
}

void ManualControls::sawOff()
{
    sendByHand([this](const CommandChannel::Sent &sent) { return m_channel.sawOff(sent); });
}

void ManualControls::zeroAndHome()
{
    m_channel.play(m_channel.home());
}

void ManualControls::saveTrace()
{
    saveTraceLog(m_trace.lines(), m_startFolder.traceLogPath(defaultTraceLogPath()));
}
