#pragma once

#include <QString>

class AxisLink;
class OperatorMessages;
class StationTimer;
class TraceLog;
struct StationSettings;
struct StationState;

// The commands to the axis controller with their pacing. Commands carry no
// terminator: the controller tells them apart only by the pauses between
// them, so the pauses here are part of the protocol.
class CommandChannel
{
public:
    CommandChannel(AxisLink &link, const StationSettings &settings, StationState &state, StationTimer &pollTimer,
                   TraceLog &trace, OperatorMessages &messages);

    // An unguarded write: on a closed port it throws the port's error.
    void write(const QString &command);

    // The guarded send through which every motion, stop and saw command goes:
    // working download when due, range check of "setPos", then the command
    // twice 150 ms apart; the poll timer off meanwhile and on at the end. False when
    // the command was refused (range message, or "Порт закрыт!!!").
    bool SendPositioning(const QString &command, bool portOpen);

    // The refusal of a "setPos" outside MIN_SIZE to MAX_L: the range message
    // with both limits as stored. Nothing is sent.
    void showRangeRefusal();

    // End of start-up: the start-up parameter download, "UPOR0", and
    // "GET_ALL" when the port is open.
    void sendStartupDownload();

    // Button "0": the homing download with "goHOME".
    void runHomingDownload();

    // The settings window's zero: setZERO with the new zero, homing speed,
    // acceleration and jitter, then "goHOME".
    void runSettingsZeroHoming(long double newZeroMm);

    // Marks a command sequence (a position run, a lowering, a homing, a
    // download) for its lifetime, also when it ends in an error. Its pauses
    // run other handlers; a reconnect waits until no sequence is running, so
    // that its download never lands between the commands of another.
    class Sequence
    {
    public:
        explicit Sequence(CommandChannel &channel) : m_channel(channel) { ++m_channel.m_sequencesRunning; }
        ~Sequence() { --m_channel.m_sequencesRunning; }
        Sequence(const Sequence &) = delete;
        Sequence &operator=(const Sequence &) = delete;

    private:
        CommandChannel &m_channel;
    };
    bool sequenceRunning() const { return m_sequencesRunning > 0; }

    int HomedFlag() const { return m_homedFlag; }
    AxisLink &link() { return m_link; }

private:
    void writeThenPause(const QString &command, int pauseMs);
    // setZERO, homing speed, homing acceleration and jitter, each followed by the pause.
    void sendHomingGroup(long double zeroMm, int pauseMs);
    void finishHoming();
    void sendWorkingDownload();
    bool targetInRange(const QString &command) const;

    AxisLink &m_link;
    const StationSettings &m_settings;
    StationState &m_state;
    StationTimer &m_pollTimer;
    TraceLog &m_trace;
    OperatorMessages &m_messages;
    int m_homedFlag = 0;
    int m_sequencesRunning = 0;
};
