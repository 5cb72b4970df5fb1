#pragma once

#include "controller/command_channel.h"
#include "controller/status_reports.h"
#include "core/event_log.h"
#include "core/handler_guard.h"
#include "core/start_folder.h"
#include "core/station_settings.h"
#include "core/station_timer.h"
#include "core/trace_log.h"
#include "database/cut_record_writer.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "labels/sticker_printer.h"
#include "machine_link.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"
#include "workflow/workflow.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

// The job button's import runs on a thread of its own: waits, handling
// events, until it has ended and its outcome is shown (the virtual clock
// stands still meanwhile). Whether it ended in time.
inline bool importEnded(const JobSelection &jobs)
{
    return QTest::qWaitFor([&jobs] { return !jobs.importRunning(); }, 60000);
}

// Records which sticker each print was for.
class RecordingStickerPrinter : public StickerPrinter
{
public:
    void printSticker(const QString &coordinatesId) override { printed << coordinatesId; }
    QStringList printed;
};

// The whole line on the virtual clock: a start folder and database made by
// the init command, the command channel and the status reports over the
// simulator's machine in-process (the test plays the operator and the saw),
// the cut record with its journal and the cutting workflow, wired as the
// station wires them.
struct LineRig
{
    explicit LineRig(bool automaticMachine = false) : link(automaticMachine)
    {
        if (!station.isValid())
            return;
        database.connect(station.databasePath());
        loadStationSettings(database, settings);
        settings.printStickers = true;
        pollTimer.setInterval(settings.pollIntervalMs);
        QObject::connect(&link, &AxisLink::packetReceived, &reports, &StatusReports::readPacket);
        workflow = std::make_unique<Workflow>(WorkflowServices{settings, startFolder, database, writer, channel,
                                                               reports, scheduler, printer, trace, events, messages},
                                              [this](const QString &) { return jobDialog ? jobDialog() : jobFile; });
        workflow->record.prepare();
        channel.play(channel.startupDownload(CommandChannel::PollAfter::On));
    }

    bool ready() const { return station.isValid(); }

    // The job button, as the main window hands it on, and its import to its end.
    void pressJobButton()
    {
        runGuarded(messages, [this] { workflow->jobs.chooseJobFolder(); });
        QVERIFY(importEnded(workflow->jobs));
    }

    // Lets ms of machine time pass.
    void run(int ms) { clock.advance(ms); }
    // Lets the command sequences started so far play to their end; whether
    // they did.
    bool settle() { return settleScheduler(scheduler); }
    // Runs until done() or ms have passed; whether done() came.
    template <typename Done> bool runUntil(Done done, int ms = 20000)
    {
        const qint64 end = clock.nowMs() + ms;
        while (!done() && clock.nowMs() < end)
            clock.advance(20);
        return done();
    }

    // Runs action once when ms of machine time have passed (while whatever
    // sequence plays then, as the machine's own input would come). Not run
    // when the rig ends first.
    void at(int ms, const std::function<void()> &action)
    {
        // A timer of interval 0 never ticks, as the poll with INTERVAL 0.
        auto *timer = new StationTimer(std::max(ms, 1), true, &pendingActions);
        QObject::connect(timer, &StationTimer::timeout, timer, [timer, action] {
            timer->setEnabled(false);
            action();
            timer->deleteLater();
        });
    }

    // The operator's side of the machine: a piece laid against the stop, the
    // saw cutting it (material gone, saw out for a while), a piece taken away.
    // The saw-out input outlasts the longest sequence (a position run with
    // the working download) and a poll interval: the poll sees it only once
    // the line is free.
    void layPiece() { link.machine.setMaterial(true); }
    void takePieceAway() { link.machine.setMaterial(false); }
    void cut()
    {
        link.machine.setMaterial(false);
        link.machine.setSawOut(true);
        at(SawOutMs, [this] { link.machine.setSawOut(false); });
    }
    static constexpr int SawOutMs = 2000;

    // The stop went down for a piece: the lowering's sends are done.
    bool stopDown()
    {
        return runUntil([this] { return workflow->session.piece().has_value() && !scheduler.busy(); }, 3000);
    }

    int lowerings() const { return int(trace.lines().count(QStringLiteral(" = 0"))); }
    // The commands the machine received, polls left out.
    QStringList commands() const
    {
        QStringList sent = link.received;
        sent.removeAll(QStringLiteral("GET_ALL"));
        return sent;
    }

    // The cut record so far, as "ORDER #num cut|skipped /positions".
    QStringList record()
    {
        QStringList lines;
        // Written on the record's own thread.
        if (!QTest::qWaitFor([this] { return writer.waitingCount() == 0; }, 30000))
            lines << QStringLiteral("entries still waiting: %1").arg(writer.waitingCount());
        const QList<CutEntry> entries =
            readCutEntries(database, QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime().addDays(1));
        for (const CutEntry &entry : entries) {
            lines << QStringLiteral("%1 #%2 %3 /%4")
                         .arg(entry.orderName)
                         .arg(entry.positionNum)
                         .arg(entry.outcome == PositionOutcome::Cut ? QStringLiteral("cut") : QStringLiteral("skipped"))
                         .arg(entry.orderPositions);
        }
        return lines;
    }

    VirtualClock clock;
    TempStation station;
    StartFolder startFolder{station.dir()};
    StationDatabase database;
    StationSettings settings;
    TraceLog trace;
    EventLog events;
    RecordingMessages messages;
    MachineLink link;
    StatusReports reports{settings, trace};
    StationTimer pollTimer{100, false};
    CommandScheduler scheduler{link, pollTimer, messages};
    CommandChannel channel{link, settings, scheduler, trace, messages};
    CutRecordWriter writer{database, startFolder.cutJournalPath()};
    RecordingStickerPrinter printer;
    QString jobFile;
    std::function<QString()> jobDialog;
    std::unique_ptr<Workflow> workflow;
    // The timers of at() that have not ticked yet, gone before the clock.
    QObject pendingActions;
};

// A job file of one order with positions of the given lengths, each with a
// picture, in folder; returns the file.
inline QString writeJob(const QString &folder, const QString &order, const QList<double> &lengths)
{
    QByteArray text = order.toUtf8() + ";6000;3210;1;4M1\r\n";
    for (int i = 0; i < lengths.size(); ++i) {
        text += "1;X" + QByteArray::number(lengths.at(i)) + ";915;1;0;" + QByteArray::number(i + 1) + "*A" +
                QByteArray::number(i + 1) + "\r\n";
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.save(QDir(folder).filePath(order + QStringLiteral("_%1.png").arg(i + 1, 2, 10, QLatin1Char('0'))));
    }
    QFile file(QDir(folder).filePath(order + QStringLiteral(".txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return file.fileName();
}
