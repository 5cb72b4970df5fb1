#include "pause.h"

#include "station_clock.h"

void PauseMs(int ms)
{
    stationClock().pause(ms);
}
