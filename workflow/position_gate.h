#pragma once

#include <QObject>

#include <functional>
#include <optional>

class OperatorMessages;

// Lets one position run at a time. Making a position current pauses between
// its sends, and clicks, timer ticks and packets run inside those pauses; a
// second run started there would send a second target before the first one
// is done. Requests that arrive meanwhile wait until the run has ended and
// then run as handlers of their own (their errors reach the error box).
//
// Next comes from the operator's button or from the machine's advance after
// a cut, and each cut must move the station on exactly once:
// - each machine advance stands for a cut of its own, also when it comes
//   while the previous advance is still being sent: it waits for that run;
// - the operator's Next stands for whatever advance is already under way:
//   pressed while a Next is being sent or waits, it adds nothing; and the
//   machine's advance that comes while the operator's Next is being sent is
//   the one the operator pressed for;
// - at most one Next waits.
// The operator's choice of another position, order or job waits too; the
// last one counts, and it takes the place of a waiting Next: the operator
// has said where the station goes next, and running the advance first would
// send the stop to (and print the sticker of) a position that nobody cuts.
class PositionGate : public QObject
{
    Q_OBJECT
public:
    enum class NextFrom
    {
        Operator,
        Machine
    };

    explicit PositionGate(OperatorMessages &messages, QObject *parent = nullptr);

    bool busy() const { return m_busy; }

    // The operator's choice: runs now, or waits and replaces an earlier
    // choice that is still waiting.
    void runOrDefer(std::function<void()> choice);

    // Next: runs now, or waits for the run to end, or adds nothing (above).
    void nextOrKeep(NextFrom from, std::function<void()> next);

    // Marks a position run for its lifetime, also when the run ends in an error.
    class Run
    {
    public:
        explicit Run(PositionGate &gate);
        ~Run();
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;

    private:
        PositionGate &m_gate;
    };

private:
    void start(std::optional<NextFrom> next, const std::function<void()> &request);
    void finishRun();
    void runWaiting();

    OperatorMessages &m_messages;
    bool m_busy = false;
    // Who asked for the request being started, and for the run in progress:
    // a Next and from whom, or nobody for a choice.
    std::optional<NextFrom> m_starting;
    std::optional<NextFrom> m_runFor;
    std::function<void()> m_waitingNext;
    NextFrom m_waitingNextFrom = NextFrom::Operator;
    std::function<void()> m_waitingChoice;
};
