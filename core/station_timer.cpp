#include "station_timer.h"

StationTimer::StationTimer(int intervalMs, bool enabled, QObject *parent)
    : QObject(parent)
    , m_interval(intervalMs)
    , m_enabled(enabled)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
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
    m_timer.stop();
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
}

void StationTimer::deliverTick()
{
    m_tickPending = false;
    if (m_enabled && m_interval > 0)
        emit timeout();
}
