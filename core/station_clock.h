#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// A repeating tick source made by a clock: start (again) with an interval,
// stop. The callback runs on the user-interface thread.
class ClockTicker
{
public:
    virtual ~ClockTicker() = default;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
};

// The station's time: a monotonic now and timer ticks, on which the command
// scheduler plays its sequences; and a pause that keeps handling events, for
// tests and tools that drive the station from outside its handlers (the
// station itself never waits). The station runs on the real clock; a test
// installs a clock of its own and the timers follow it.
class StationClock
{
public:
    virtual ~StationClock() = default;
    virtual qint64 nowNs() const = 0;
    virtual void pause(int ms) = 0;
    virtual std::unique_ptr<ClockTicker> makeTicker(std::function<void()> onTick) = 0;
};

// The clock pauses and timers run on: the real one unless another is installed.
StationClock &stationClock();

// Makes clock the station's clock (nullptr: the real one again). Timers made
// before keep the clock they were made on.
void installStationClock(StationClock *clock);
