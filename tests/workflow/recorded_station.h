#pragma once

#include "sequencing_rig.h"
#include "tests/support/recording_link.h"
#include "workflow/production_record.h"
#include "workflow_widgets.h"

#include <QCoreApplication>

// The machine's input byte: a piece against the stop, the saw out.
constexpr int Material = 128;
constexpr int SawOut = 4;

// The cutting workflow as the main window wires it, on a recorded line and
// the virtual clock: a station that can be ended and started again on the
// same database.
struct RecordedStation
{
    RecordedStation(StationDatabase &database, const StationSettings &loaded, const QString &startDir,
                    const QString &jobFile)
        : settings(loaded),
          workflow(WorkflowServices{state, settings, database, channel, trace, messages, printer, pollTimer, events},
                   widgets.controls(), [jobFile](const QString &) { return jobFile; })
    {
        state.startDir = startDir;
        state.sawOut = true;
        workflow.connectControls(&context);
    }

    // One poll tick on the report the controller last sent.
    void tick(int dinByte, int positionTenths = 0)
    {
        state.machineInputs = dinByte;
        state.actualPositionTenths = positionTenths;
        workflow.monitor.pollTick();
        pollTimer.setEnabled(false);
        QCoreApplication::processEvents();
    }

    // A piece laid against the stop and cut: the stop goes down, then the
    // saw comes out with the material gone.
    void cutPiece(int positionTenths)
    {
        tick(Material, positionTenths);
        tick(SawOut, positionTenths);
    }

    QList<int> markedRows() const
    {
        QList<int> rows;
        for (int row = 0; row < widgets.positionList.count(); ++row) {
            if (isMarkedCut(widgets.positionList.item(row)))
                rows << row;
        }
        return rows;
    }

    void chooseOrder(int row)
    {
        widgets.orderList.setCurrentRow(row);
        runGuarded(messages, [this] { workflow.sequencer.openChosenOrder(); });
    }

    StationSettings settings;
    StationState state;
    TraceLog trace;
    RecordingMessages messages;
    RecordingLink link;
    StationTimer pollTimer{0, false};
    CommandChannel channel{link, settings, state, pollTimer, trace, messages};
    RecordingPrinter printer{state};
    EventLog events;
    WorkflowWidgets widgets;
    Workflow workflow;
    QObject context;
};
