#pragma once

#include "controller/command_scheduler.h"
#include "controller/command_sequence.h"

#include <QString>

#include <functional>
#include <optional>

class AxisLink;
class OperatorMessages;
class TraceLog;
struct StationSettings;

// The commands to the axis controller with their pacing, as sequences for
// the command scheduler. Commands carry no terminator: the controller tells
// them apart only by the pauses between them, so the pauses here are part of
// the protocol.
//
// The channel alone knows which speed set the controller holds: the homing
// set after the start-up download (also after a reconnect) and after every
// homing, the working set after the working download. A motion, stop or saw
// command finds the working set downloaded first when the controller holds
// the homing one; that is decided when the command's turn comes, so a
// homing played before it counts.
class CommandChannel
{
public:
    // What the station last told the axis, for the screen to show while it
    // holds: the controller reports none of it back.
    struct Commanded
    {
        std::optional<bool> stopUp;          // unknown until the first stop command
        std::optional<bool> sawOn;           // unknown until the first saw command
        std::optional<long double> targetMm; // the last length sent; none after a start-up download
        bool targetByHand = false;           // that length came from the keypad, not the job
        bool homing = false;                 // from "goHOME" until the working download
    };

    // Hears, at a guarded command's turn, whether it went out.
    using Sent = std::function<void(bool sent)>;

    CommandChannel(AxisLink &link, const StationSettings &settings, CommandScheduler &scheduler, TraceLog &trace,
                   OperatorMessages &messages);

    // Plays a sequence of the commands below.
    void play(const CommandSequence &sequence, CommandScheduler::Ended ended = {});
    // Whether a sequence plays or waits.
    bool sequenceRunning() const;

    // The typed axis commands, each through the guarded send: the working
    // download when due, then the command twice 150 ms apart. Refused (sent
    // hears false) for a length outside MIN_SIZE to MAX_L (checked on the
    // length the controller would reach, at a tenth of a millimetre, exactly
    // as the pulse text was checked), with the range message, and on a
    // closed port, with "Порт закрыт!!!". Nothing is sent then. The status
    // poll runs once the sequence has ended, also after a refusal or an error.
    CommandSequence moveTo(long double mm, const Sent &sent = {}); // "setPos" with the length in pulses
    // The same for a length the operator typed on the keypad: it stays the
    // length by hand until the next length is sent.
    CommandSequence moveByHand(long double mm, const Sent &sent = {});
    CommandSequence raiseStop(const Sent &sent = {}); // "UPOR1"
    CommandSequence lowerStop(const Sent &sent = {}); // "UPOR0"
    CommandSequence sawOn(const Sent &sent = {});     // "PILA_ON1"
    CommandSequence sawOff(const Sent &sent = {});    // "PILA_ON0"

    // Button "0": the homing download with "goHOME".
    CommandSequence home();
    // The settings window's zero: setZERO with the new zero, homing speed,
    // acceleration and jitter, then "goHOME".
    CommandSequence homeWithZero(long double newZeroMm);

    // When the port has opened (start-up, reconnect): the start-up parameter
    // download, "UPOR0", and "GET_ALL" when the port is open. The controller
    // then holds the homing speed set, and no operator target. At start-up
    // the poll stays off until the first guarded command; after a reconnect
    // it runs again at once.
    enum class PollAfter
    {
        Off,
        On
    };
    CommandSequence startupDownload(PollAfter pollAfter);

    // The poll's status request: takes in the answers that have come (the
    // one to the request before has arrived by the next tick), then sends
    // "GET_ALL" when the port is open.
    void requestStatus();
    // Takes in what the controller has sent since the last tick: while the
    // poll runs, the link hands its packets on only when asked.
    void takeAnswers();

    // The refusal of a length outside MIN_SIZE to MAX_L: the range message
    // with both limits as stored. Nothing is sent.
    void showRangeRefusal();

    // Whether the operator (or the order sequence) has sent a target to the
    // controller since the last start-up download: after a reconnect the
    // controller's target and stop are no longer the ones the station set.
    bool holdsOperatorTarget() const { return m_operatorTarget; }
    // Whether the controller holds the working speed and acceleration.
    bool holdsWorkingSpeeds() const { return m_workingSpeeds; }

    // The homing flag of the trace lines: 1 once a homing or the working
    // download has gone out.
    int homedFlag() const { return m_homedFlag; }

    const Commanded &commanded() const { return m_commanded; }
    // Told after each change of commanded().
    void onCommandedChange(std::function<void()> listener) { m_commandedChanged = std::move(listener); }

private:
    void showHomingAsked();
    CommandSequence movement(long double mm, const Sent &sent, bool byHand);
    // The guarded send of command; targetMm: the length of a "setPos",
    // range-checked after the working download. change: what the axis was
    // told, recorded once the command has gone out.
    CommandSequence guarded(const QString &command, std::optional<long double> targetMm, const Sent &sent,
                            const std::function<void(Commanded &)> &change);
    // A step that writes command, then the pause after it.
    CommandSequence written(const QString &command, int pauseAfterMs = 0);
    // setZERO, homing speed, homing acceleration and jitter, each followed by the pause.
    CommandSequence homingGroup(long double zeroMm, int pauseAfterMs);
    CommandSequence finishHoming();
    CommandSequence workingDownload();
    bool lengthInRange(long double mm) const;
    // Records what the axis was told and tells the listener.
    void command(const std::function<void(Commanded &)> &change);

    AxisLink &m_link;
    const StationSettings &m_settings;
    CommandScheduler &m_scheduler;
    TraceLog &m_trace;
    OperatorMessages &m_messages;
    bool m_workingSpeeds = false;
    bool m_operatorTarget = false;
    int m_homedFlag = 0;
    Commanded m_commanded;
    std::function<void()> m_commandedChanged;
};
