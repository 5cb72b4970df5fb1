#include "workflow/manual_controls.h"

#include "controller/command_channel.h"
#include "core/start_folder.h"
#include "core/trace_log.h"
#include "workflow/trace_log_file.h"

ManualControls::ManualControls(CommandChannel &channel, const StartFolder &startFolder, TraceLog &trace)
    : m_channel(channel), m_startFolder(startFolder), m_trace(trace)
{}

void ManualControls::sendByHand(const std::function<CommandSequence()> &send)
{
    m_channel.play(send().pause(150).append(send()));
}

void ManualControls::raiseStop()
{
    sendByHand([this] { return m_channel.raiseStop(); });
}

void ManualControls::lowerStopByHand()
{
    sendByHand([this] { return m_channel.lowerStop(); });
}

void ManualControls::sawOn()
{
    sendByHand([this] { return m_channel.sawOn(); });
}

void ManualControls::sawOff()
{
    sendByHand([this] { return m_channel.sawOff(); });
}

void ManualControls::zeroAndHome()
{
    m_channel.play(m_channel.home());
}

void ManualControls::saveTrace()
{
    saveTraceLog(m_trace.lines(), m_startFolder.traceLogPath(defaultTraceLogPath()));
}
