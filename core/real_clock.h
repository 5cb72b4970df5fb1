#pragma once

#include "core/station_clock.h"

#include <QElapsedTimer>

// Wall time: pauses wait in a nested event loop against a monotonic deadline,
// ticks come from precise Qt timers.
class RealClock : public StationClock
{
public:
    RealClock() { m_started.start(); }

    qint64 nowNs() const override { return m_started.nsecsElapsed(); }
    void pause(int ms) override;
    std::unique_ptr<ClockTicker> makeTicker(std::function<void()> onTick) override;

private:
    QElapsedTimer m_started;
};
