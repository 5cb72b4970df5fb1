/*
 * Builds a sequence by adding at its end, and lets the player put an expansion's steps in front of
 * the rest.
 */
#include "controller/command_sequence.h"

CommandSequence &CommandSequence::then(std::function<void()> action)
{
    return thenInsert([action = std::move(action)](CommandSequence &) { action(); });
}

CommandSequence &CommandSequence::thenInsert(Expansion expansion)
{
    m_steps.append({std::move(expansion), 0});
    return *this;
}

CommandSequence &CommandSequence::pause(int ms)
{
    if (m_steps.isEmpty())
        m_steps.append({{}, 0});
    // Pauses add up: pause(100) and then pause(50) leave 150 ms after the same step.
    m_steps.last().pauseAfterMs += ms;
    return *this;
}

CommandSequence &CommandSequence::append(const CommandSequence &other)
{
    m_steps.append(other.m_steps);
    if (other.m_pollAfter)
        m_pollAfter = other.m_pollAfter;
    return *this;
}

CommandSequence &CommandSequence::pollAfter(bool on)
{
    m_pollAfter = on;
    return *this;
}

void CommandSequence::prepend(const CommandSequence &steps)
{
    m_steps = steps.m_steps + m_steps;
    // A poll choice carried by the inserted steps replaces the sequence's own; an unset one leaves
    // it.
    if (steps.m_pollAfter)
        m_pollAfter = steps.m_pollAfter;
}
