#pragma once

#include "core/station_clock.h"

// Lets ms of the station's clock pass while the event loop keeps running:
// timer ticks and packets are handled meanwhile. For tests that drive the
// station from outside its handlers; the station itself never waits.
inline void pauseMs(int ms)
{
    stationClock().pause(ms);
}
