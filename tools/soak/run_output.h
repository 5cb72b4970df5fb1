#pragma once

#include "core/station_clock.h"

#include <QTextStream>

// The figures of an unattended run go to standard output as name=value lines.
inline QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Lets the station run on its own for a while of its own clock's time.
inline void runEventsFor(int ms)
{
    stationClock().pause(ms);
}
