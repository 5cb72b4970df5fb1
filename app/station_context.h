#pragma once

#include "core/event_log.h"
#include "core/station_settings.h"
#include "core/station_state.h"
#include "core/trace_log.h"

// The values that live from start-up to the end of the process and that every
// window shares: the run-time state, the machine settings, the trace lines
// and the event log.
struct StationContext
{
    StationState state;
    StationSettings settings;
    TraceLog trace;
    EventLog events;
};
