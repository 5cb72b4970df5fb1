#pragma once

#include <QObject>

#include <functional>

class OperatorMessages;

// Lets one position run at a time. Making a position current pauses between
// its sends, and clicks, timer ticks and packets run inside those pauses; a
// second run started there would send a second target before the first one
// is done. Requests that arrive meanwhile are dropped (Next: one cut, one
// advance) or deferred until the run has finished (the operator's choice of
// another position or order).
class PositionGate : public QObject
{
    Q_OBJECT
public:
    explicit PositionGate(OperatorMessages &messages, QObject *parent = nullptr);

    bool busy() const { return m_busy; }

    // Runs the request now when no position run is in progress; otherwise
    // keeps it and runs it once the run has ended, as a handler of its own
    // (its errors reach the error box). A later request replaces an earlier
    // one that is still waiting: the operator's last choice counts.
    void runOrDefer(std::function<void()> request);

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
    void finishRun();

    OperatorMessages &m_messages;
    bool m_busy = false;
    std::function<void()> m_deferred;
};
