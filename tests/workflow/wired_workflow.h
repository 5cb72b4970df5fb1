#pragma once

#include "controller/axis_units.h"
#include "controller/command_channel.h"
#include "controller/serial_port_link.h"
#include "controller/status_reports.h"
#include "core/event_log.h"
#include "core/handler_guard.h"
#include "core/start_folder.h"
#include "core/station_settings.h"
#include "core/station_timer.h"
#include "core/trace_log.h"
#include "database/cut_record_writer.h"
#include "line_rig.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"
#include "workflow/workflow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

// The serial port, noting when each write began and when the port had taken
// all of it (writes are synchronous): the time between the end of one write
// and the start of the next is the silence on the line between two commands.
class StampedPortLink : public SerialPortLink
{
public:
    struct Write
    {
        QString text;
        double startMs; // since the link was made
        double endMs;
    };

    StampedPortLink() { m_clock.start(); }

    void write(const QString &text) override
    {
        const double startMs = elapsedMs();
        SerialPortLink::write(text);
        writes.append({text, startMs, elapsedMs()});
    }

    QList<Write> writes;

private:
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

    QElapsedTimer m_clock;
};

// The cutting workflow wired as the station wires it, on the line to the
// controller (Link, made closed or open by itself) and a station database
// that outlives it: ending one and making another on the same database and
// start folder is a restart of the station. The job button picks jobFile.
// Stickers go to printer, or to the recorder when none is given. What the
// main window would show of the record and the cycle is kept here.
template <typename Link> struct WorkflowOnLink
{
    WorkflowOnLink(StationDatabase &database, const StationSettings &loaded, const QString &startDir,
                   const QString &jobFile, StickerPrinter *printer = nullptr)
        : settings(loaded), startFolder(startDir), writer(database, startFolder.cutJournalPath()),
          workflow(WorkflowServices{settings, startFolder, database, writer, channel, reports, scheduler,
                                    printer ? *printer : stickers, trace, events, messages},
                   [jobFile](const QString &) { return jobFile; })
    {
        QObject::connect(&link, &AxisLink::packetReceived, &reports, &StatusReports::readPacket);
        QObject::connect(&workflow.record, &ProductionRecord::progressChanged,
                         [this](const QString &text) { progress = text; });
        QObject::connect(&workflow.record, &ProductionRecord::orderDoneChanged,
                         [this](const QString &text) { orderDone = text; });
        QObject::connect(&workflow.monitor, &CycleMonitor::displayChanged,
                         [this](const CycleDisplay &shown) { display = shown; });
    }

    // The buttons and the lists as the main window hands them on, each
    // followed by the command sequences it started.
    void pressJobButton()
    {
        runGuarded(messages, [this] { workflow.jobs.chooseJobFolder(); });
        QVERIFY(importEnded(workflow.jobs));
        settle();
    }
    void pressNext()
    {
        runGuarded(messages, [this] { workflow.nextPressed(); });
        settle();
    }
    void chooseOrder(int listIndex)
    {
        runGuarded(messages, [this, listIndex] { workflow.sequencer.openOrder(listIndex); });
        settle();
    }
    void choosePosition(int index)
    {
        runGuarded(messages, [this, index] { workflow.sequencer.goToPosition(index); });
        settle();
    }
    // Lets the command sequences started so far play to their end.
    void settle() { QVERIFY(settleScheduler(scheduler)); }

    // The target command of a position of the chosen order.
    QString setPosOf(int index) const
    {
        return QStringLiteral("setPos") + mmToPulses(settings, *workflow.session.positions().at(index).targetMm);
    }

    // What a whole order cut by the machine's cycle puts on the line, the
    // polls left out: the working download once, then per position its
    // target and the stop up, each four times, and the stop down four times.
    QStringList wholeOrderCommands() const
    {
        QStringList expected{QStringLiteral("setZERO0"), QStringLiteral("setSpeed12500"),
                             QStringLiteral("setAccel20000"), QStringLiteral("setjitter2")};
        for (int index = 0; index < workflow.session.positions().size(); ++index) {
            expected << QStringList(4, setPosOf(index)) << QStringList(4, QStringLiteral("UPOR1"))
                     << QStringList(4, QStringLiteral("UPOR0"));
        }
        return expected;
    }

    // Lowerings of the stop so far, one per piece cut.
    int lowerings() const { return int(trace.lines().count(QStringLiteral(" = 0"))); }

    // The indexes of the chosen order's positions marked cut.
    QList<int> cutIndexes() const
    {
        QList<int> cut;
        for (int index = 0; index < workflow.session.positions().size(); ++index) {
            if (workflow.session.positions().at(index).cut)
                cut << index;
        }
        return cut;
    }

    StationSettings settings;
    StartFolder startFolder;
    TraceLog trace;
    EventLog events;
    RecordingMessages messages;
    Link link;
    StatusReports reports{settings, trace};
    StationTimer pollTimer{settings.pollIntervalMs, false};
    CommandScheduler scheduler{link, pollTimer, messages};
    CommandChannel channel{link, settings, scheduler, trace, messages};
    CutRecordWriter writer;
    RecordingStickerPrinter stickers;
    Workflow workflow;
    // The record's two lines under the saw buttons, and the cycle's figures.
    QString progress;
    QString orderDone;
    CycleDisplay display;
};

// The workflow on the serial port, opened on the axis simulator's
// pseudo-terminal.
struct WiredWorkflow : WorkflowOnLink<StampedPortLink>
{
    WiredWorkflow(StationDatabase &database, const StationSettings &loaded, const QString &startDir,
                  const QString &device, const QString &jobFile, StickerPrinter *printer = nullptr)
        : WorkflowOnLink(database, loaded, startDir, jobFile, printer)
    {
        link.setPortName(device);
        link.open();
    }
};

// One order of the sample job, its text file and its pictures, copied into
// folder as a job of its own; returns the job file, or an empty text when
// the sample job has not been built.
inline QString copySampleOrder(const QString &order, const QString &folder)
{
    const QDir sample(sampleJobFolder());
    const QStringList files = sample.entryList({order + QStringLiteral("*")}, QDir::Files);
    if (!files.contains(order + QStringLiteral(".txt")))
        return {};
    for (const QString &file : files) {
        if (!QFile::copy(sample.filePath(file), QDir(folder).filePath(file)))
            return {};
    }
    return QDir(folder).filePath(order + QStringLiteral(".txt"));
}
