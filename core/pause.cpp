/*
 * Passes each wait to the clock in force at that moment.
 */
#include "core/pause.h"

#include "core/station_clock.h"

void pauseMs(int ms)
{
    stationClock().pause(ms);
}
