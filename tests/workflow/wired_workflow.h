#pragma once

#include "controller/axis_units.h"
#include "controller/serial_port_link.h"
#include "controller/status_reports.h"
#include "core/number_format.h"
#include "sequencing_rig.h"
#include "tests/support/recording_messages.h"
#include "workflow/workflow.h"
#include "workflow_widgets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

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

// The cutting workflow as the main window wires it: real widgets, a real
// station database and the line to the controller (Link, made closed or open
// by itself). The job button picks jobFile.
template <typename Link> struct WorkflowOnLink : WorkflowWidgets
{
    WorkflowOnLink(StationDatabase &database, const StationSettings &loaded, const QString &startDir,
                   const QString &jobFile)
        : settings(loaded),
          workflow(WorkflowServices{state, settings, database, channel, trace, messages, printer, pollTimer, events},
                   controls(), [jobFile](const QString &) { return jobFile; })
    {
        state.startDir = startDir;
        state.sawOut = true;
        QObject::connect(&link, &AxisLink::packetReceived, &reports, &StatusReports::readPacket);
        workflow.connectControls(&context);
    }

    // The target command of an entry of the position list.
    QString setPosOf(int row) const
    {
        const QString target = positionList.item(row)->text().section(u' ', 1);
        return QStringLiteral("setPos") + mmToPulses(settings, NumberFormat::parseReal(target));
    }

    // What a whole order cut by the machine's cycle puts on the line, the
    // polls left out: the working download once, then per position its
    // target and the stop up, each four times, and the stop down four times.
    QStringList wholeOrderCommands() const
    {
        QStringList expected{QStringLiteral("setZERO0"), QStringLiteral("setSpeed12500"),
                             QStringLiteral("setAccel20000"), QStringLiteral("setjitter2")};
        for (int row = 0; row < positionList.count(); ++row) {
            expected << QStringList(4, setPosOf(row)) << QStringList(4, QStringLiteral("UPOR1"))
                     << QStringList(4, QStringLiteral("UPOR0"));
        }
        return expected;
    }

    // Lowerings of the stop so far, one per piece cut.
    int lowerings() const { return int(trace.lines().count(QStringLiteral(" = 0"))); }

    StationSettings settings;
    StationState state;
    TraceLog trace;
    RecordingMessages messages;
    Link link;
    StationTimer pollTimer{settings.pollIntervalMs, false};
    CommandChannel channel{link, settings, state, pollTimer, trace, messages};
    StatusReports reports{state, settings, trace};
    RecordingPrinter printer{state};
    EventLog events;
    Workflow workflow;
    QObject context;
};

// The workflow on the serial port, opened on the axis simulator's
// pseudo-terminal.
struct WiredWorkflow : WorkflowOnLink<StampedPortLink>
{
    WiredWorkflow(StationDatabase &database, const StationSettings &loaded, const QString &startDir,
                  const QString &device, const QString &jobFile)
        : WorkflowOnLink(database, loaded, startDir, jobFile)
    {
        link.setPortName(device);
        link.open();
    }
};

// The sample job's folder in the build tree.
inline QString sampleJobFolder()
{
    return QDir(qEnvironmentVariable("VARMET_BINARY_DIR")).filePath(QStringLiteral("sample-job"));
}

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
