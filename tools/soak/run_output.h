#pragma once

#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

// The figures of an unattended run go to standard output as name=value lines.
inline QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Lets the station run on its own for a while.
inline void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
