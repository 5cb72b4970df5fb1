#pragma once

#include "core/station_clock.h"

#include <QList>

#include <functional>

// Time that passes only when the station pauses (or a test advances it):
// a pause handles the pending events, runs every timer tick that falls due
// within it in time order, each followed by its events, and then stands at
// its end at once. A tick's handler that pauses nests, as in real time, and
// can carry the clock past the end of the pause it runs in. Installs itself
// as the station's clock for its lifetime; timers made meanwhile tick on it.
class VirtualClock : public StationClock
{
public:
    struct Pause
    {
        qint64 atMs;
        int ms;
    };

    VirtualClock();
    ~VirtualClock() override;

    qint64 nowNs() const override { return m_nowMs * 1000000; }
    qint64 nowMs() const { return m_nowMs; }
    void pause(int ms) override;
    std::unique_ptr<ClockTicker> makeTicker(std::function<void()> onTick) override;

    // Lets ms of station time pass, as the station's own pause does.
    void advance(int ms) { pause(ms); }
    // Lets time pass tick by tick until done() holds, at most maxMs; whether
    // it came. Stops at the tick that made it hold.
    bool runUntil(const std::function<bool()> &done, int maxMs = 60000);

    // Every pause the station made, in the order they began.
    QList<Pause> pauses;

private:
    struct Ticker;
    class TickerHandle;

    Ticker *nextDue(qint64 untilMs) const;

    qint64 m_nowMs = 0;
    QList<Ticker *> m_tickers;
};

class CommandScheduler;
// Lets time run until the scheduler has no sequence playing or waiting, at
// most a minute: on the virtual clock when one is installed, else on the
// real one.
// Whether it came to rest.
bool settleScheduler(const CommandScheduler &scheduler);
