#include "virtual_clock.h"

#include "controller/command_scheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <algorithm>

namespace {

// A tick reaches its handler inside an event delivery, as a Qt timer's tick
// does: an object a handler deletes later then goes at the next
// processEvents, as on the real clock, instead of waiting for an event loop.
class TickEvent : public QEvent
{
public:
    explicit TickEvent(const std::function<void()> &onTick) : QEvent(QEvent::User), m_onTick(onTick) {}
    void run() const { m_onTick(); }

private:
    const std::function<void()> &m_onTick;
};

class TickDelivery : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        static_cast<TickEvent *>(event)->run();
        return true;
    }
};

} // namespace

struct VirtualClock::Ticker
{
    std::function<void()> onTick;
    int intervalMs = 0;
    qint64 dueMs = 0;
    bool running = false;
};

class VirtualClock::TickerHandle : public ClockTicker
{
public:
    TickerHandle(VirtualClock &clock, std::function<void()> onTick) : m_clock(clock)
    {
        m_ticker.onTick = std::move(onTick);
        m_clock.m_tickers.append(&m_ticker);
    }
    ~TickerHandle() override { m_clock.m_tickers.removeOne(&m_ticker); }

    void start(int intervalMs) override
    {
        m_ticker.intervalMs = std::max(intervalMs, 0);
        m_ticker.dueMs = m_clock.m_nowMs + m_ticker.intervalMs;
        m_ticker.running = true;
    }
    void stop() override { m_ticker.running = false; }

private:
    VirtualClock &m_clock;
    Ticker m_ticker;
};

VirtualClock::VirtualClock()
{
    installStationClock(this);
}

VirtualClock::~VirtualClock()
{
    installStationClock(nullptr);
}

std::unique_ptr<ClockTicker> VirtualClock::makeTicker(std::function<void()> onTick)
{
    return std::make_unique<TickerHandle>(*this, std::move(onTick));
}

VirtualClock::Ticker *VirtualClock::nextDue(qint64 untilMs) const
{
    Ticker *next = nullptr;
    for (Ticker *ticker : m_tickers) {
        if (ticker->running && ticker->dueMs <= untilMs && (!next || ticker->dueMs < next->dueMs))
            next = ticker;
    }
    return next;
}

void VirtualClock::pause(int ms)
{
    const qint64 endMs = m_nowMs + std::max(ms, 0);
    pauses.append({m_nowMs, ms});
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    while (Ticker *ticker = nextDue(endMs)) {
        m_nowMs = std::max(m_nowMs, ticker->dueMs);
        // A tick missed while a nested pause held the clock is dropped, as
        // a late Qt timer drops it.
        ticker->dueMs += std::max(ticker->intervalMs, 1);
        if (ticker->dueMs <= m_nowMs)
            ticker->dueMs = m_nowMs + std::max(ticker->intervalMs, 1);
        // A copy: the handler may delete the timer, and its ticker with it.
        const std::function<void()> onTick = ticker->onTick;
        TickDelivery delivery;
        TickEvent tick(onTick);
        QCoreApplication::sendEvent(&delivery, &tick);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // What the tick's handler deleted later goes before the clock moves
        // on, as a real pause's event loop, running on, would delete it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    m_nowMs = std::max(m_nowMs, endMs);
}

bool VirtualClock::runUntil(const std::function<bool()> &done, int maxMs)
{
    const qint64 endMs = m_nowMs + maxMs;
    pause(0);
    while (!done()) {
        const Ticker *next = nextDue(endMs);
        if (!next)
            return false;
        pause(int(std::max<qint64>(next->dueMs - m_nowMs, 0)));
    }
    return true;
}

bool settleScheduler(const CommandScheduler &scheduler)
{
    const auto settled = [&scheduler] { return !scheduler.busy(); };
    if (auto *clock = dynamic_cast<VirtualClock *>(&stationClock()))
        return clock->runUntil(settled);
    return QTest::qWaitFor(settled, 60000);
}
