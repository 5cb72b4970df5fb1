#pragma once

#include "core/real_clock.h"

// Wall time run faster by a factor, for unattended runs of the station and
// the axis simulator together, both on the same factor: a pause of ms waits
// ms / factor of wall time, a ticker ticks every interval / factor, and now
// runs factor times as fast. Waits are rounded up to whole milliseconds, so a
// pause is never shorter than asked for; a ticker ticks at most every 1 ms.
class ScaledClock : public StationClock
{
public:
    explicit ScaledClock(double factor);

    qint64 nowNs() const override;
    void pause(int ms) override;
    std::unique_ptr<ClockTicker> makeTicker(std::function<void()> onTick) override;

    // The wall time of ms on this clock.
    int wallMs(int ms) const;

private:
    class Ticker;

    double m_factor;
    RealClock m_wall;
};
