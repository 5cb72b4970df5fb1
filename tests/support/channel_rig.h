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
    explicit ChannelRig(bool timer1On) : timer1(100, timer1On) {}

    StationSettings settings = exampleChannelSettings();
    StationState state;
    Link link;
    StationTimer timer1;
    TraceLog trace;
    RecordingMessages messages;
    CommandChannel channel{link, settings, state, timer1, trace, messages};
};
