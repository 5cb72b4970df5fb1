#pragma once

#include "station_settings.h"
#include "station_state.h"
#include "trace_log.h"

// The values that live from start-up to the end of the process and that every
// window shares: the run-time state, the machine settings and the trace lines.
struct StationContext
{
    StationState state;
    StationSettings settings;
    TraceLog trace;
};
