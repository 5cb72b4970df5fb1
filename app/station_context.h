#pragma once

#include "event_log.h"
#include "station_settings.h"
#include "station_state.h"
#include "trace_log.h"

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
