/*
 * Keeps the process-wide choice of clock; the real one is built on first use.
 */
#include "core/station_clock.h"

#include "core/real_clock.h"

namespace {
// Not owned: an installed clock must stay alive until it is replaced.
StationClock *installedClock = nullptr;
}

StationClock &stationClock()
{
    static RealClock realClock;
    return installedClock ? *installedClock : realClock;
}

void installStationClock(StationClock *clock)
{
    installedClock = clock;
}
