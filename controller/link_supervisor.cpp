#include "controller/link_supervisor.h"

#include "controller/axis_link.h"
#include "controller/command_channel.h"
#include "controller/status_reports.h"
#include "core/handler_guard.h"
#include "core/station_clock.h"
#include "core/station_error.h"

#include <QDateTime>

#include <algorithm>

LinkSupervisor::LinkSupervisor(AxisLink &link, CommandChannel &channel, StatusReports &reports,
                               const StationTimer &pollTimer, OperatorMessages &messages, QObject *parent)
    : QObject(parent), m_link(link), m_channel(channel), m_pollTimer(pollTimer), m_messages(messages)
{
    connectGuarded(&m_link, &AxisLink::linkLost, this, m_messages,
                   [this](const QString &reason) { onLinkLost(reason); });
    connect(&reports, &StatusReports::statusReportRead, this, &LinkSupervisor::onStatusReport);
    connectGuarded(&m_retryTimer, &StationTimer::timeout, this, m_messages, [this] { retryOpening(); });
    connect(&m_freshnessTimer, &StationTimer::timeout, this, &LinkSupervisor::checkFreshness);
}

void LinkSupervisor::openAtStartUp()
{
    try {
        m_link.open();
    } catch (const StationError &error) {
        m_retryTimer.setEnabled(true);
        m_messages.showError(error.message() + QStringLiteral("\nСтанция откроет порт, как только он появится."));
        return;
    }
    setState(LinkState::WaitingForReport);
    m_channel.play(m_channel.startupDownload(CommandChannel::PollAfter::Off));
}

void LinkSupervisor::onLinkLost(const QString &reason)
{
    setState(LinkState::Lost);
    m_retryTimer.setEnabled(true);
    // The one message of a loss: the retries say nothing.
    m_messages.showError(reason);
}

void LinkSupervisor::retryOpening()
{
    if (m_link.isOpen()) {
        m_retryTimer.setEnabled(false);
        return;
    }
    // The port opens only between sequences: one that plays would write its
    // next commands on the new line before the download; the next retry
    // looks again.
    if (m_channel.sequenceRunning())
        return;
    try {
        m_link.open();
    } catch (const StationError &) {
        return; // still gone: the operator was told when it went
    }
    m_retryTimer.setEnabled(false);
    setState(LinkState::WaitingForReport);
    // The controller may have been switched off meanwhile and lost its
    // parameters: the same download as at start-up. It ends with the stop
    // down; the axis moves only when the operator sends a position again.
    // The poll waits for it and runs again at its end.
    m_channel.play(m_channel.startupDownload(CommandChannel::PollAfter::On));
}

// Ten reports a second while polling: listeners hear only what they can
// show, a new state or currency, or the time of the last report moving on
// by a whole second (it is shown to the second).
void LinkSupervisor::onStatusReport()
{
    m_lastReportNs = stationClock().nowNs();
    const LinkState state = m_state == LinkState::WaitingForReport ? LinkState::Answering : m_state;
    const bool current = state == LinkState::Answering;
    // Seconds since the epoch: no time-zone lookup at every report.
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (state == m_state && current == m_reportsCurrent && m_lastReportTime && second == m_lastReportSecond)
        return;
    const bool stateMoved = state != m_state;
    m_state = state;
    setReportsCurrent(current);
    m_lastReportSecond = second;
    m_lastReportTime = QTime::currentTime();
    if (stateMoved)
        emit stateChanged();
    emit changed();
}

// Looks when the last report would have gone stale: a report come meanwhile
// moves that moment on, and the next look waits for it.
void LinkSupervisor::checkFreshness()
{
    if (!m_reportsCurrent || !m_lastReportNs) {
        m_freshnessTimer.setEnabled(false);
        return;
    }
    const qint64 staleAtNs = *m_lastReportNs + staleAfterNs();
    const qint64 nowNs = stationClock().nowNs();
    if (nowNs <= staleAtNs) {
        // A millisecond past that moment, where the report is older than allowed.
        m_freshnessTimer.setInterval(int((staleAtNs - nowNs) / 1000000) + 1);
        return;
    }
    setReportsCurrent(false);
    emit changed();
}

void LinkSupervisor::setReportsCurrent(bool current)
{
    m_reportsCurrent = current;
    if (current)
        m_freshnessTimer.setInterval(int(staleAfterNs() / 1000000) + 1);
    m_freshnessTimer.setEnabled(current);
}

qint64 LinkSupervisor::staleAfterNs() const
{
    const qint64 staleAfterMs =
        std::max<qint64>(qint64(StaleAfterPollIntervals) * m_pollTimer.interval(), StaleAfterAtLeastMs);
    return staleAfterMs * 1000000;
}

void LinkSupervisor::setState(LinkState state)
{
    const bool stateMoved = state != m_state;
    m_state = state;
    setReportsCurrent(false);
    if (stateMoved)
        emit stateChanged();
    emit changed();
}
