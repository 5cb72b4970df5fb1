#pragma once

#include "core/station_clock.h"

#include <QObject>

#include <memory>

// A window timer as the station's handlers expect it: switched on and off by
// an enabled flag, never ticking while its interval is 0, and delivering its
// ticks as queued events, each handled in a turn of the event loop of its own
// (delivered straight from the clock's timer, a tick cost most positions a
// poll interval on the wall clock: docs/benchmarks.md). At most one tick
// waits for delivery at a time. The ticks come from the
// station's clock as it was when the timer was made.
class StationTimer : public QObject
{
    Q_OBJECT
public:
    StationTimer(int intervalMs, bool enabled, QObject *parent = nullptr);

    void setInterval(int ms);
    int interval() const { return m_interval; }

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

signals:
    void timeout();

private:
    void restart();
    void deliverTick();

    std::unique_ptr<ClockTicker> m_ticker;
    int m_interval;
    bool m_enabled;
    bool m_tickPending = false;
};
