#include "workflow/manual_controls.h"

#include "controller/axis_link.h"
#include "controller/command_channel.h"
#include "core/pause.h"
#include "core/station_state.h"
#include "core/trace_log.h"
#include "workflow/trace_log_file.h"

#include <QWidget>

ManualControls::ManualControls(const StationState &state, CommandChannel &channel, TraceLog &trace, QWidget *memo)
    : m_state(state), m_channel(channel), m_trace(trace), m_memo(memo)
{}

void ManualControls::sendByHand(const QString &command)
{
    const CommandChannel::Sequence sequence(m_channel);
    m_channel.SendPositioning(command, m_channel.link().isOpen());
    PauseMs(150);
    m_channel.SendPositioning(command, m_channel.link().isOpen());
}

void ManualControls::raiseStop()
{
    sendByHand(QStringLiteral("UPOR1"));
}

void ManualControls::lowerStopByHand()
{
    sendByHand(QStringLiteral("UPOR0"));
}

void ManualControls::sawOn()
{
    sendByHand(QStringLiteral("PILA_ON1"));
}

void ManualControls::sawOff()
{
    sendByHand(QStringLiteral("PILA_ON0"));
}

void ManualControls::zeroAndHome()
{
    m_channel.runHomingDownload();
}

void ManualControls::showOrHideTrace()
{
    m_memo->setHidden(!m_memo->isHidden());
}

void ManualControls::saveTrace()
{
    saveTraceLog(m_trace.lines(), traceLogPath(m_state.startDir));
}
