#pragma once

#include "axis_fixture.h"
#include "controller/command_channel.h"
#include "core/station_timer.h"
#include "core/trace_log.h"
#include "recording_messages.h"

// A command channel with everything it talks to, over the given link type.
template <typename Link> struct ChannelRig
{
    explicit ChannelRig(bool pollTimerOn) : pollTimer(100, pollTimerOn) {}

    StationSettings settings = exampleChannelSettings();
    Link link;
    StationTimer pollTimer;
    TraceLog trace;
    RecordingMessages messages;
    CommandChannel channel{link, settings, pollTimer, trace, messages};
};
