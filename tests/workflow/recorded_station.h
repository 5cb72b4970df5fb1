#pragma once

#include "tests/support/axis_fixture.h"
#include "tests/support/recording_link.h"
#include "wired_workflow.h"

#include <QCoreApplication>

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
    void report(int inputs, int positionTenths) { link.injectPacket(statusReportAt(settings, inputs, positionTenths)); }

    // One poll tick on a report the controller has just sent. A tick comes
    // only with the line free: what plays ends first, and what the tick
    // starts (the lowering, the advance) plays to its end.
    void tick(int inputs, int positionTenths = 0)
    {
        settle();
        report(inputs, positionTenths);
        workflow.monitor.pollTick();
        QCoreApplication::processEvents();
        settle();
    }

    // A piece laid against the stop and cut: the stop goes down, then the
    // saw comes out with the material gone.
    void cutPiece(int positionTenths)
    {
        tick(Material, positionTenths);
        tick(SawOut, positionTenths);
    }
};
