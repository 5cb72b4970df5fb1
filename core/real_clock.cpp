#include "core/real_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// A single-shot timer armed again at each tick, before the callback runs:
// Qt never fires a timer inside its own timeout handler, but a timer armed
// anew is another timer to it, so a tick falls due inside the pause of the
// callback before it. Each tick is due an interval after the one before
// (not after the callback), as with a repeating precise timer; ticks missed
// while the thread was busy are dropped, not made up in a burst.
class RealTicker : public ClockTicker
{
public:
    explicit RealTicker(std::function<void()> onTick) : m_onTick(std::move(onTick))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start(int intervalMs) override
    {
        m_intervalMs = intervalMs;
        m_due = QDeadlineTimer(intervalMs, Qt::PreciseTimer);
        m_timer.start(intervalMs);
    }
    void stop() override { m_timer.stop(); }

private:
    void tick()
    {
        m_due += m_intervalMs;
        if (m_due.hasExpired())
            m_due = QDeadlineTimer(m_intervalMs, Qt::PreciseTimer);
        m_timer.start(int(m_due.remainingTime()));
        m_onTick();
    }

    std::function<void()> m_onTick;
    QTimer m_timer;
    QDeadlineTimer m_due;
    int m_intervalMs = 0;
};

} // namespace

void RealClock::pause(int ms)
{
    // A monotonic deadline: no wrap of a tick counter to worry about.
    const QDeadlineTimer deadline(ms > 0 ? ms : 0, Qt::PreciseTimer);
    // The operator's clicks and keys wait for the sequence that pauses here
    // to end: a click run inside its pause would put its own commands among
    // the sequence's, whose pauses are part of the protocol.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    while (!deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(int(deadline.remainingTime()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

std::unique_ptr<ClockTicker> RealClock::makeTicker(std::function<void()> onTick)
{
    return std::make_unique<RealTicker>(std::move(onTick));
}
