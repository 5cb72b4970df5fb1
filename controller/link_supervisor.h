#pragma once

#include "core/station_timer.h"

#include <QObject>
#include <QString>
#include <QTime>

#include <optional>

class AxisLink;
class CommandChannel;
class OperatorMessages;
class StatusReports;

// Keeps the line to the axis controller in use across an unplugged adapter
// or a controller switched off and on, and says what state it is in.
//
// A port that cannot be opened at start-up, or that goes away later, is
// opened again every few seconds: one message for the loss, none for a
// retry. Once it opens, the start-up download goes out again and polling
// resumes; nothing moves until the operator sends a position. A reconnect
// waits while a command sequence plays.
class LinkSupervisor : public QObject
{
    Q_OBJECT
public:
    enum class LinkState
    {
        NoPort,           // never opened since start-up
        WaitingForReport, // open, no complete status report since it opened
        Answering,        // a complete status report came since it opened
        Lost,             // went away while open; being opened again
    };

    // How often a closed port is tried again.
    static constexpr int ReconnectEveryMs = 3000;
    // The reported figures count as stale after this many poll intervals
    // without a report ...
    static constexpr int StaleAfterPollIntervals = 5;
    // ... but never sooner: a position run holds the poll for about a second
    // and a half, and the figures should not flicker grey with every run.
    static constexpr int StaleAfterAtLeastMs = 2000;

    LinkSupervisor(AxisLink &link, CommandChannel &channel, StatusReports &reports, const StationTimer &pollTimer,
                   OperatorMessages &messages, QObject *parent = nullptr);

    // The port step of the start-up: opens the port and sends the start-up
    // download with the poll off, as the station always started. A port
    // that does not open is told once and then tried again in the
    // background; the start-up goes on.
    void openAtStartUp();

    LinkState state() const { return m_state; }
    // Whether the figures the station shows are the controller's current ones.
    bool reportsCurrent() const { return m_reportsCurrent; }
    // Wall-clock time of the last complete status report, if any came, to
    // the first report within its second.
    std::optional<QTime> lastReportTime() const { return m_lastReportTime; }

signals:
    // The state, the currency of the figures or the time of the last report changed.
    void changed();
    // The state alone changed: for listeners that show neither the figures'
    // currency nor the time, which moves on every second while polling.
    void stateChanged();

private:
    void onLinkLost(const QString &reason);
    void onStatusReport();
    void retryOpening();
    void checkFreshness();
    void setState(LinkState state);
    void setReportsCurrent(bool current);
    qint64 staleAfterNs() const;

    AxisLink &m_link;
    CommandChannel &m_channel;
    // Read only: its interval tells how soon the figures go stale.
    const StationTimer &m_pollTimer;
    OperatorMessages &m_messages;
    StationTimer m_retryTimer{ReconnectEveryMs, false};
    // Due when the last report would go stale: at most one look every
    // StaleAfterAtLeastMs while reports keep coming, none while they are stale.
    StationTimer m_freshnessTimer{StaleAfterAtLeastMs, false};
    LinkState m_state = LinkState::NoPort;
    bool m_reportsCurrent = false;
    std::optional<qint64> m_lastReportNs; // station clock
    std::optional<QTime> m_lastReportTime;
    qint64 m_lastReportSecond = 0; // of m_lastReportTime, since the epoch
};
