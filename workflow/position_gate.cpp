#include "workflow/position_gate.h"

#include "core/handler_guard.h"

#include <QScopedValueRollback>

#include <utility>

PositionGate::PositionGate(OperatorMessages &messages, QObject *parent) : QObject(parent), m_messages(messages) {}

void PositionGate::runOrDefer(std::function<void()> choice)
{
    if (m_busy) {
        m_waitingChoice = std::move(choice);
        return;
    }
    start(std::nullopt, choice);
}

void PositionGate::nextOrKeep(NextFrom from, std::function<void()> next)
{
    if (!m_busy) {
        start(from, next);
        return;
    }
    // The operator's Next while the station is already moving on.
    if (from == NextFrom::Operator && (m_runFor || m_waitingNext))
        return;
    // The cut the operator pressed Next for.
    if (from == NextFrom::Machine && m_runFor == NextFrom::Operator)
        return;
    m_waitingNext = std::move(next);
    m_waitingNextFrom = from;
}

void PositionGate::start(std::optional<NextFrom> next, const std::function<void()> &request)
{
    const QScopedValueRollback<std::optional<NextFrom>> starting(m_starting, next);
    request();
}

PositionGate::Run::Run(PositionGate &gate) : m_gate(gate)
{
    m_gate.m_busy = true;
    m_gate.m_runFor = m_gate.m_starting;
}

PositionGate::Run::~Run()
{
    m_gate.finishRun();
}

void PositionGate::finishRun()
{
    m_busy = false;
    m_runFor.reset();
    if (!m_waitingNext && !m_waitingChoice)
        return;
    // Queued: the finished run unwinds first (perhaps with its error), then
    // the waiting request runs as a handler of its own.
    QMetaObject::invokeMethod(this, &PositionGate::runWaiting, Qt::QueuedConnection);
}

void PositionGate::runWaiting()
{
    // A run that started before this came round ends by calling here again.
    if (m_busy)
        return;
    const std::function<void()> choice = std::exchange(m_waitingChoice, {});
    const std::function<void()> next = std::exchange(m_waitingNext, {});
    runGuarded(m_messages, [this, &choice, &next] {
        if (choice)
            start(std::nullopt, choice);
        else
            start(m_waitingNextFrom, next);
    });
}
