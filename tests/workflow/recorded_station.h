#pragma once

#include "controller/axis_units.h"
#include "tests/support/recording_link.h"
#include "wired_workflow.h"

#include <QCoreApplication>

#include <cmath>

// The machine's input byte: a piece against the stop, the saw out.
constexpr int Material = 128;
constexpr int SawOut = 4;

// The cutting workflow on a recorded line and the virtual clock, the poll
// driven by hand: each tick works on the status report the test makes the
// controller send, with the axis exactly where the test says.
struct RecordedStation : WorkflowOnLink<RecordingLink>
{
    RecordedStation(StationDatabase &database, const StationSettings &loaded, const QString &startDir,
                    const QString &jobFile)
        : WorkflowOnLink(database, loaded, startDir, jobFile)
    {
        // Ticks come from the test alone, whatever the channel switches.
        pollTimer.setInterval(0);
    }

    // The controller reports its inputs and the axis at positionTenths.
    void report(int inputs, int positionTenths)
    {
        link.injectPacket(QStringLiteral("GET_ALL;getIn %1;Pos %2;setOut 0").arg(inputs).arg(pulsesAt(positionTenths)));
    }

    // One poll tick on a report the controller has just sent.
    void tick(int inputs, int positionTenths = 0)
    {
        report(inputs, positionTenths);
        workflow.monitor.pollTick();
        QCoreApplication::processEvents();
    }

    // A piece laid against the stop and cut: the stop goes down, then the
    // saw comes out with the material gone.
    void cutPiece(int positionTenths)
    {
        tick(Material, positionTenths);
        tick(SawOut, positionTenths);
    }

private:
    // A pulse count the reports read as positionTenths: they truncate the
    // length in tenths, which the pulses' rounding can leave just below.
    int pulsesAt(int positionTenths) const
    {
        const int direct = mmToPulses(settings, static_cast<long double>(positionTenths) / 10).toInt();
        for (int pulses = direct - 3; pulses <= direct + 3; ++pulses) {
            if (std::trunc(pulsesToMm(settings, pulses) * 10) == positionTenths)
                return pulses;
        }
        qFatal("no pulse count shows %d tenths", positionTenths);
    }
};
