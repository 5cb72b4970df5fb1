#pragma once

#include <QList>

#include <functional>
#include <optional>

// A paced sequence for the axis controller: steps, each with the pause the
// line keeps after it. A step does its work when its turn comes (a write, a
// note of what the axis was told) and may then put further steps before the
// rest, for work that is decided only then: whether a working download is
// due, whether a length is in range, which position is next.
class CommandSequence
{
public:
    using Expansion = std::function<void(CommandSequence &inserted)>;

    struct Step
    {
        Expansion run;
        int pauseAfterMs = 0;
    };

    // Runs action at its turn, with no pause after it.
    CommandSequence &then(std::function<void()> action);
    // Runs expansion at its turn; the steps it adds run next, before the rest.
    CommandSequence &thenInsert(Expansion expansion);
    // Lengthens the pause after the last step (a sequence that opens with a
    // pause gets an empty first step).
    CommandSequence &pause(int ms);
    CommandSequence &append(const CommandSequence &other);

    // Whether the status poll runs once this sequence has ended: unset, it
    // stays as it was.
    CommandSequence &pollAfter(bool on);
    std::optional<bool> pollAfter() const { return m_pollAfter; }

    bool isEmpty() const { return m_steps.isEmpty(); }
    Step takeFirst() { return m_steps.takeFirst(); }
    // Puts steps before the rest, in their order.
    void prepend(const CommandSequence &steps);

private:
    QList<Step> m_steps;
    std::optional<bool> m_pollAfter;
};
