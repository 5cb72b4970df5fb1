/*
 * Multiplies elapsed time by the factor and divides waits by it, leaving the actual waiting and
 * ticking to a real clock it owns. Its tickers wrap that clock's tickers and convert the interval
 * at each start.
 */
#include "core/scaled_clock.h"

#include <algorithm>
#include <cmath>

class ScaledClock::Ticker : public ClockTicker
{
public:
    Ticker(const ScaledClock &clock, std::unique_ptr<ClockTicker> wallTicker)
        : m_clock(clock), m_wallTicker(std::move(wallTicker))
    {}
    // A 0 ms wall timer would spin a core.
    void start(int intervalMs) override { m_wallTicker->start(std::max(1, m_clock.wallMs(intervalMs))); }
    void stop() override { m_wallTicker->stop(); }

private:
    // A reference, so the clock must outlive its tickers.
    const ScaledClock &m_clock;
    std::unique_ptr<ClockTicker> m_wallTicker;
};

// A factor of zero or less becomes 1, so wallMs never divides by zero.
ScaledClock::ScaledClock(double factor) : m_factor(factor > 0 ? factor : 1) {}

qint64 ScaledClock::nowNs() const
{
    return qint64(double(m_wall.nowNs()) * m_factor);
}

void ScaledClock::pause(int ms)
{
    m_wall.pause(wallMs(ms));
}

std::unique_ptr<ClockTicker> ScaledClock::makeTicker(std::function<void()> onTick)
{
    return std::make_unique<Ticker>(*this, m_wall.makeTicker(std::move(onTick)));
}

int ScaledClock::wallMs(int ms) const
{
    // With factor 3, 100 ms is 33.3 ms of wall time and becomes 34.
    return ms > 0 ? int(std::ceil(double(ms) / m_factor)) : 0;
}
