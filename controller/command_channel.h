#pragma once

#include <QString>

#include <functional>
#include <optional>

class AxisLink;
class OperatorMessages;
class StationTimer;
class TraceLog;
struct StationSettings;

// The commands to the axis controller with their pacing. Commands carry no
// terminator: the controller tells them apart only by the pauses between
// them, so the pauses here are part of the protocol.
//
// The channel alone knows which speed set the controller holds: the homing
// set after the start-up download (also after a reconnect) and after every
// homing, the working set after the working download. A motion, stop or saw
// command finds the working set downloaded first when the controller holds
// the homing one.
//
// The status poll is the channel's too: it is held while the channel writes
// a paced group of its own (a download, a homing, the double write of a
// guarded command) and runs again when the group ends, also when it ends in
// an error.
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
        bool homing = false;                 // from "goHOME" until the working download
    };

    CommandChannel(AxisLink &link, const StationSettings &settings, StationTimer &pollTimer, TraceLog &trace,
                   OperatorMessages &messages);

    // The typed axis commands, each through the guarded send: the working
    // download when due, then the command twice 150 ms apart. False when it
    // was refused: a length outside MIN_SIZE to MAX_L (checked on the length
    // the controller would reach, at a tenth of a millimetre, exactly as the
    // pulse text was checked) gets the range message; a closed port gets
    // "Порт закрыт!!!". Nothing is sent then.
    bool moveTo(long double mm); // "setPos" with the length in pulses
    bool raiseStop();            // "UPOR1"
    bool lowerStop();            // "UPOR0"
    bool sawOn();                // "PILA_ON1"
    bool sawOff();               // "PILA_ON0"

    // Button "0": the homing download with "goHOME".
    void home();
    // The settings window's zero: setZERO with the new zero, homing speed,
    // acceleration and jitter, then "goHOME".
    void homeWithZero(long double newZeroMm);

    // When the port has opened (start-up, reconnect): the start-up parameter
    // download, "UPOR0", and "GET_ALL" when the port is open, the poll held
    // meanwhile. The controller then holds the homing speed set, and no
    // operator target. At start-up the poll stays off until the first guarded
    // command; after a reconnect it runs again at once.
    enum class PollAfter
    {
        Off,
        On
    };
    void sendStartupDownload(PollAfter pollAfter);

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
    bool holdsWorkingSpeeds() const { return m_speedSet == SpeedSet::Working; }

    // Marks a command sequence of a caller (a position run, a lowering, a
    // manual command) for its lifetime, also when it ends in an error. Its
    // pauses run timer ticks and packets; a reconnect waits until no
    // sequence runs, so that its download never lands between the commands
    // of another, and the cycle monitor lowers no stop among its commands.
    class Sequence
    {
    public:
        explicit Sequence(CommandChannel &channel);
        ~Sequence();
        Sequence(const Sequence &) = delete;
        Sequence &operator=(const Sequence &) = delete;

    private:
        CommandChannel &m_channel;
    };
    bool sequenceRunning() const { return m_sequencesRunning > 0; }

    // The homing flag of the trace lines: 1 once a homing or the working
    // download has gone out.
    int homedFlag() const { return m_homedFlag; }

    const Commanded &commanded() const { return m_commanded; }
    // Told after each change of commanded().
    void onCommandedChange(std::function<void()> listener) { m_commandedChanged = std::move(listener); }

private:
    enum class SpeedSet
    {
        Homing,
        Working,
        // A working download is under way: the controller holds parts of
        // either set until it ends.
        Replacing
    };

    // Holds the poll while the channel writes a paced group of its own.
    class PollHold
    {
    public:
        explicit PollHold(CommandChannel &channel, PollAfter after = PollAfter::On);
        ~PollHold();
        PollHold(const PollHold &) = delete;
        PollHold &operator=(const PollHold &) = delete;

    private:
        CommandChannel &m_channel;
        PollAfter m_after;
    };

    // The poll timer, and the link told that the poll's ticks take its packets.
    void setPolling(bool on);
    // targetMm: the length of a "setPos", range-checked after the working download.
    bool sendGuarded(const QString &command, std::optional<long double> targetMm = std::nullopt);
    void write(const QString &command);
    void writeThenPause(const QString &command, int pauseAfterMs);
    // setZERO, homing speed, homing acceleration and jitter, each followed by the pause.
    void sendHomingGroup(long double zeroMm, int pauseAfterMs);
    void finishHoming();
    void sendWorkingDownload();
    bool lengthInRange(long double mm) const;
    // Records what the axis was told and tells the listener; always true, so
    // that it can follow a successful send.
    bool command(const std::function<void(Commanded &)> &change);

    AxisLink &m_link;
    const StationSettings &m_settings;
    StationTimer &m_pollTimer;
    TraceLog &m_trace;
    OperatorMessages &m_messages;
    SpeedSet m_speedSet = SpeedSet::Homing;
    bool m_operatorTarget = false;
    int m_homedFlag = 0;
    Commanded m_commanded;
    std::function<void()> m_commandedChanged;
    int m_sequencesRunning = 0;
    int m_pollHolds = 0;
    // Whether the outermost hold, or one that ended inside it, asks for the
    // poll to run once the outermost one ends.
    bool m_resumePoll = false;
};
