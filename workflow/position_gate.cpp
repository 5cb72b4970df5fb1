#include "position_gate.h"

#include "handler_guard.h"

#include <utility>

PositionGate::PositionGate(OperatorMessages &messages, QObject *parent) : QObject(parent), m_messages(messages) {}

void PositionGate::runOrDefer(std::function<void()> request)
{
    if (m_busy) {
        m_deferred = std::move(request);
        return;
    }
    request();
}

PositionGate::Run::Run(PositionGate &gate) : m_gate(gate)
{
    m_gate.m_busy = true;
}

PositionGate::Run::~Run()
{
    m_gate.finishRun();
}

void PositionGate::finishRun()
{
    m_busy = false;
    if (!m_deferred)
        return;
    // Queued: the finished run unwinds first (perhaps with its error), then
    // the waiting request runs as a handler of its own.
    QMetaObject::invokeMethod(
        this,
        [this, request = std::exchange(m_deferred, {})] {
            runGuarded(m_messages, [this, &request] { runOrDefer(request); });
        },
        Qt::QueuedConnection);
}
