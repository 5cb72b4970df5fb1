#include "core/pause.h"

#include "core/station_clock.h"

void PauseMs(int ms)
{
    stationClock().pause(ms);
}
