#pragma once

#include "core/pause.h"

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
    pauseMs(ms);
}
