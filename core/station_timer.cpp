/*
 * Clock ticks become queued timeout() emissions: the ticker callback marks one tick pending and
 * posts deliverTick(), which clears the mark before emitting, so a handler that runs a nested
 * event loop can receive the next tick.
 */
#include "core/station_timer.h"

StationTimer::StationTimer(int intervalMs, bool enabled, QObject *parent)
    : QObject(parent), m_interval(intervalMs), m_enabled(enabled)
{
    m_ticker = stationClock().makeTicker([this] {
        if (m_tickPending)
            return;
        m_tickPending = true;
        QMetaObject::invokeMethod(this, &StationTimer::deliverTick, Qt::QueuedConnection);
    });
    restart();
}

void StationTimer::setInterval(int ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    restart();
}

void StationTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    restart();
}

void StationTimer::restart()
{
    m_ticker->stop();
    if (m_enabled && m_interval > 0)
        m_ticker->start(m_interval);
}

void StationTimer::deliverTick()
{
    m_tickPending = false;
    // A tick queued before the timer was switched off still arrives here; this check drops it.
    if (m_enabled && m_interval > 0)
        emit timeout();
}
