/*
 * Plays a sequence as a loop over its steps that breaks off at each pause and is taken up again by
 * the pause timer. play() queues the sequence or hands it to begin(), which silences the poll and
 * enters runSteps(). The loop leaves through finish(), directly when no steps remain or by way of
 * fail() when a step throws. finish() then begins the next waiting sequence or restores the poll.
 * m_playing stays true through the pauses, so a play() made then has to wait.
 */
#include "controller/command_scheduler.h"

#include "controller/axis_link.h"
#include "core/handler_guard.h"
#include "core/station_clock.h"
#include "core/station_error.h"
#include "core/station_timer.h"

#include <utility>

CommandScheduler::CommandScheduler(AxisLink &link, StationTimer &pollTimer, OperatorMessages &messages, QObject *parent)
    : QObject(parent), m_link(link), m_pollTimer(pollTimer), m_messages(messages), m_polling(pollTimer.isEnabled())
{
    m_pauseTimer = stationClock().makeTicker([this] {
        // Stopped first because runSteps() may start the same timer again for the next pause.
        m_pauseTimer->stop();
        runSteps();
    });
    connect(&m_pollTimer, &StationTimer::timeout, this, [this] {
        if (!busy())
            emit pollDue();
    });
}

CommandScheduler::~CommandScheduler() = default;

void CommandScheduler::play(const CommandSequence &sequence, Ended ended)
{
    Waiting next{sequence, std::move(ended)};
    if (busy()) {
        m_waiting.append(std::move(next));
        return;
    }
    begin(std::move(next));
}

void CommandScheduler::begin(Waiting next)
{
    m_playing = true;
    m_rest = std::move(next.sequence);
    m_ended = std::move(next.ended);
    m_openAtStart = m_link.isOpen();
    setPollRunning(false);
    runSteps();
}

void CommandScheduler::runSteps()
{
    while (m_playing) {
        if (m_rest.isEmpty()) {
            finish(Outcome::Completed);
            return;
        }
        const CommandSequence::Step step = m_rest.takeFirst();
        CommandSequence inserted;
        try {
            if (step.run)
                step.run(inserted);
        } catch (const StationError &error) {
            fail(error.message());
            return;
        } catch (const std::exception &error) {
            fail(QString::fromUtf8(error.what()));
            return;
        }
        // The pause after a step that put steps in comes after those steps.
        if (!inserted.isEmpty()) {
            // With 100 ms on this step and inserted steps pausing 150 and 0 ms, the last inserted
            // step ends up with 0 + 100 = 100 ms.
            inserted.pause(step.pauseAfterMs);
            m_rest.prepend(inserted);
            continue;
        }
        if (step.pauseAfterMs > 0) {
            m_pauseTimer->start(step.pauseAfterMs);
            return;
        }
    }
}

void CommandScheduler::fail(const QString &reason)
{
    // The queue is emptied before finish(), which would otherwise begin the next waiting sequence
    // on the closed line.
    const bool lostMeanwhile = m_openAtStart && !m_link.isOpen();
    if (lostMeanwhile)
        letWaitingGo();
    else
        m_messages.showError(reason);
    finish(Outcome::Failed);
}

void CommandScheduler::finish(Outcome outcome)
{
    m_playing = false;
    // Read before m_rest is cleared: the poll choice outlives the steps, so it also holds after a
    // failure that left some unplayed.
    if (const std::optional<bool> pollAfter = m_rest.pollAfter())
        m_polling = *pollAfter;
    m_rest = CommandSequence();
    // Taken out before the call, since a listener that calls play() with nothing waiting sets
    // m_ended anew.
    const Ended ended = std::exchange(m_ended, {});
    if (ended)
        runGuarded(m_messages, [&ended, outcome] { ended(outcome); });
    // The listener may have started the next one itself.
    if (m_playing)
        return;
    if (m_waiting.isEmpty()) {
        setPollRunning(m_polling);
        return;
    }
    begin(m_waiting.takeFirst());
}

// What waited was asked for on a line that has gone: after the reconnect the
// controller holds none of it, and the operator sends a position again.
void CommandScheduler::letWaitingGo()
{
    // Swapped out first: a listener may queue a new sequence, which stays in m_waiting for
    // finish() to begin.
    const QList<Waiting> dropped = std::exchange(m_waiting, {});
    for (const Waiting &waiting : dropped) {
        if (waiting.ended)
            runGuarded(m_messages, [&waiting] { waiting.ended(Outcome::Failed); });
    }
}

void CommandScheduler::setPollRunning(bool on)
{
    m_pollTimer.setEnabled(on);
    m_link.setTakenByPoll(on);
}
