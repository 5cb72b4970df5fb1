#pragma once

#include "axis_fixture.h"
#include "command_channel.h"
#include "recording_messages.h"
#include "station_state.h"
#include "station_timer.h"
#include "trace_log.h"

// A command channel with everything it talks to, over the given link type.
template <typename Link> struct ChannelRig
{
    explicit ChannelRig(bool pollTimerOn) : pollTimer(100, pollTimerOn) {}

    StationSettings settings = exampleChannelSettings();
    StationState state;
    Link link;
    StationTimer pollTimer;
    TraceLog trace;
    RecordingMessages messages;
    CommandChannel channel{link, settings, state, pollTimer, trace, messages};
};
