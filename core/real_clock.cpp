#include "core/real_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

class RealTicker : public ClockTicker
{
public:
    explicit RealTicker(std::function<void()> onTick)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(onTick));
    }
    void start(int intervalMs) override { m_timer.start(intervalMs); }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

} // namespace

void RealClock::pause(int ms)
{
    // A monotonic deadline: no wrap of a tick counter to worry about.
    const QDeadlineTimer deadline(ms > 0 ? ms : 0, Qt::PreciseTimer);
    // Clicks and keys wait for whoever pauses here to go on.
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
