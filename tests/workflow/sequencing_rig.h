#pragma once

#include "core/handler_guard.h"
#include "tests/support/virtual_clock.h"

#include "line_rig.h"
#include "tests/support/axis_fixture.h"
#include "tests/support/recording_link.h"
#include <QTest>

#include <optional>

// The cutting workflow on a real station database with the controller line
// recorded: the test plays the controller by handing the status reports
// packets. What the workflow shows (the sheet, the picture, the poll's
// figures) is kept as the main window would last have shown it.
struct SequencingRig
{
    SequencingRig(const QString &startDir, StationDatabase &connected, const StationSettings &loaded)
        : startFolder(startDir), database(connected), settings(loaded), writer(connected, startFolder.cutJournalPath()),
          workflow(WorkflowServices{settings, startFolder, database, writer, channel, reports, scheduler, printer,
                                    trace, events, messages},
                   [this](const QString &initialFolder) {
                       dialogFolders << initialFolder;
                       return dialogChoice;
                   })
    {
        QObject::connect(&link, &AxisLink::packetReceived, &reports, &StatusReports::readPacket);
        QObject::connect(&workflow.sequencer, &OrderSequencer::sheetChanged, &workflow.sequencer,
                         [this](const QString &text) { sheet = text; });
        QObject::connect(&workflow.sequencer, &OrderSequencer::pictureChanged, &workflow.sequencer,
                         [this](const QImage &shown) { picture = shown; });
        QObject::connect(&workflow.sequencer, &OrderSequencer::pictureWithdrawn, &workflow.sequencer,
                         [this] { picture = QImage(); });
        QObject::connect(&workflow.monitor, &CycleMonitor::displayChanged, &workflow.monitor,
                         [this](const CycleDisplay &shown) { display = shown; });
        QObject::connect(&workflow.sequencer, &OrderSequencer::shownIncomplete, &workflow.sequencer,
                         [this](const QString &reason) { shownIncomplete << reason; });
        QObject::connect(&workflow.sequencer, &OrderSequencer::shownComplete, &workflow.sequencer,
                         [this] { shownIncomplete.clear(); });
        workflow.record.prepare();
    }

    // Runs a handler as the main window does (an error ends it and shows in
    // the error box), then the command sequences it started to their end.
    template <typename Handler> void handle(Handler handler)
    {
        runGuarded(messages, handler);
        QVERIFY(settleScheduler(scheduler));
    }

    // The job button, its import to its end and the first order's load.
    void pressJobButton()
    {
        runGuarded(messages, [this] { workflow.jobs.chooseJobFolder(); });
        QVERIFY(importEnded(workflow.jobs));
        QVERIFY(settleScheduler(scheduler));
    }

    // Notes the target shown when the next target goes out.
    void watchShownTarget()
    {
        targetShownAtFirstSend.reset();
        link.onWrite = [this](const QString &text) {
            if (text.startsWith(QStringLiteral("setPos")) && !targetShownAtFirstSend)
                targetShownAtFirstSend = workflow.session.shownTarget();
        };
    }

    // A status report from the controller: the input byte, the axis at
    // positionTenths and the output byte.
    void report(int inputs, int positionTenths = 0, int outputs = 0)
    {
        link.injectPacket(statusReportAt(settings, inputs, positionTenths, outputs));
    }

    const StartFolder startFolder;
    StationDatabase &database;
    StationSettings settings;
    TraceLog trace;
    EventLog events;
    RecordingMessages messages;
    RecordingLink link;
    StatusReports reports{settings, trace};
    // Interval 0: no ticks unless a test gives it one.
    StationTimer pollTimer{0, false};
    CommandScheduler scheduler{link, pollTimer, messages};
    CommandChannel channel{link, settings, scheduler, trace, messages};
    CutRecordWriter writer;
    RecordingStickerPrinter printer;
    QString dialogChoice;
    QStringList dialogFolders;
    Workflow workflow;

    QString sheet;
    QImage picture;
    // The notice's reasons since a position was last shown whole.
    QStringList shownIncomplete;
    CycleDisplay display;
    std::optional<long double> targetShownAtFirstSend;
};
