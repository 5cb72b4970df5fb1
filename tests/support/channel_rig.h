#pragma once

#include "axis_fixture.h"
#include "controller/command_channel.h"
#include "core/station_timer.h"
#include "core/trace_log.h"
#include "recording_messages.h"
#include "virtual_clock.h"

#include <QTest>

#include <functional>

// A command channel with everything it talks to, over the given link type.
template <typename Link> struct ChannelRig
{
    explicit ChannelRig(bool pollTimerOn) : pollTimer(100, pollTimerOn) {}

    StationSettings settings = exampleChannelSettings();
    Link link;
    StationTimer pollTimer;
    TraceLog trace;
    RecordingMessages messages;
    CommandScheduler scheduler{link, pollTimer, messages};
    CommandChannel channel{link, settings, scheduler, trace, messages};

    // Plays the sequence to its end on the virtual clock.
    void run(const CommandSequence &sequence)
    {
        channel.play(sequence);
        settle();
    }
    // Plays one guarded command to its end: whether it went out.
    bool send(const std::function<CommandSequence(CommandChannel &, const CommandChannel::Sent &)> &command)
    {
        bool sent = false;
        run(command(channel, [&sent](bool went) { sent = went; }));
        return sent;
    }
    bool moveTo(long double mm)
    {
        return send([mm](CommandChannel &c, const CommandChannel::Sent &sent) { return c.moveTo(mm, sent); });
    }
    // Lets the virtual clock run until no sequence plays or waits.
    void settle() { QVERIFY(settleScheduler(scheduler)); }
};
