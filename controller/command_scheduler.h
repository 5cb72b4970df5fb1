#pragma once

#include "controller/command_sequence.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class AxisLink;
class ClockTicker;
class OperatorMessages;
class StationTimer;

// Plays the station's command sequences to the axis controller, one at a
// time, from a timer on the station's clock: whoever starts one returns at
// once and hears when it has ended. A sequence asked for while another plays
// waits for it. The commands carry no terminator, so the controller tells
// them apart only by the pauses between them: nothing else is written among
// a sequence's commands.
//
// The status poll is the scheduler's too: its timer runs only while no
// sequence plays or waits, and comes back one interval after the last one
// has ended, so no status request falls inside a sequence or its pauses.
//
// A step that fails ends its sequence with the standard error box; when the
// line went away under the sequence, its loss has been told already and the
// failure says nothing more, and the sequences waiting behind it are let go.
class CommandScheduler : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        Completed,
        Failed
    };
    using Ended = std::function<void(Outcome)>;

    CommandScheduler(AxisLink &link, StationTimer &pollTimer, OperatorMessages &messages, QObject *parent = nullptr);
    ~CommandScheduler() override;

    // Plays the sequence now, or after those playing and waiting. Its first
    // steps up to the first pause run before play() returns when the line is
    // free.
    void play(const CommandSequence &sequence, Ended ended = {});
    // Whether a sequence plays or waits.
    bool busy() const { return m_playing || !m_waiting.isEmpty(); }

    // Whether the status poll runs while no sequence plays.
    bool polling() const { return m_polling; }

signals:
    // A tick of the status poll, with the line free.
    void pollDue();

private:
    struct Waiting
    {
        CommandSequence sequence;
        Ended ended;
    };

    void begin(Waiting next);
    void runSteps();
    void fail(const QString &reason);
    void finish(Outcome outcome);
    void letWaitingGo();
    void setPollRunning(bool on);

    AxisLink &m_link;
    StationTimer &m_pollTimer;
    OperatorMessages &m_messages;
    std::unique_ptr<ClockTicker> m_pauseTimer;
    QList<Waiting> m_waiting;
    bool m_playing = false;
    CommandSequence m_rest;
    Ended m_ended;
    // The line was open when the sequence began: a step that finds it closed
    // found a loss that has been told.
    bool m_openAtStart = false;
    bool m_polling;
};
