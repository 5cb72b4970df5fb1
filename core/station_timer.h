#pragma once

#include "core/station_clock.h"

#include <QObject>

#include <memory>

// A window timer as the station's handlers expect it: switched on and off by
// an enabled flag, never ticking while its interval is 0, and ticking inside
// the pause of an earlier tick's handler (a plain QTimer never re-enters its
// own slot). The ticks come from the station's clock as it was when the
// timer was made, and reach the handler straight from it: no queued event
// and no extra turn of the event loop per tick.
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
};
