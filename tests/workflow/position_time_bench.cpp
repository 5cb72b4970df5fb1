// Not a test: the station's own time per position for docs/benchmarks.md
// (scripts/bench-position.sh). One order of N positions runs through the
// whole workflow against the simulator's machine in-process (automatic
// cycle), twice: on the virtual clock, where the station itself takes no
// time, so a position lasts exactly the protocol's pauses, the polls and the
// machine's motion and cut; then on the wall clock, with the same machine,
// timings and job. The machine's command log (every command with the station
// clock's time of its arrival) gives each position's cycle, from its first
// "setPos" to the next position's; the wall-clock cycle beyond the virtual one
// is the station's own time per position.
#include "database/settings_store.h"
#include "database/station_database.h"
#include "machine_link.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"
#include "wired_workflow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

struct LoggedCommand
{
    double atMs; // station clock
    QString text;
};

struct OrderRun
{
    QList<LoggedCommand> log;
    int positions = 0;
    int cut = 0;
    int messages = 0;
    bool finished = false;
};

// Runs the order until every position is cut; advance lets time pass (the
// virtual clock by a step, the wall clock by waiting for events).
OrderRun runOrder(const QString &jobFile, int positions, const std::function<void()> &advance, qint64 stallMs)
{
    OrderRun run;
    TempStation station;
    if (!station.isValid())
        qFatal("%s", qPrintable(station.error()));
    StationDatabase database;
    database.connect(station.databasePath(), QStringLiteral("plumbfox7"));
    StationSettings settings;
    loadStationSettings(database, settings);
    WorkflowOnLink<MachineLink> rig(database, settings, station.dir(), jobFile);
    rig.link.onWrite = [&run](const QString &text) { run.log.append({double(stationClock().nowNs()) / 1e6, text}); };
    rig.pressJobButton();
    // A run that stops moving (a cut missed by a station starved of the
    // processor, as on a loaded host) ends there; its cycles so far count.
    const auto nowMs = [] { return stationClock().nowNs() / 1000000; };
    const OrderSession &session = rig.workflow.session;
    int lowered = 0;
    qint64 lastProgressMs = nowMs();
    while ((rig.lowerings() < positions || session.piece()) && nowMs() - lastProgressMs < stallMs) {
        advance();
        if (rig.lowerings() != lowered) {
            lowered = rig.lowerings();
            lastProgressMs = nowMs();
        }
    }
    rig.pollTimer.setEnabled(false);
    run.positions = int(session.positions().size());
    run.cut = session.cutCount();
    run.messages = rig.messages.total();
    run.finished = run.cut == positions;
    return run;
}

// Each position's cycle: from its first "setPos" to the next position's.
QList<double> cycles(const QList<LoggedCommand> &log)
{
    QList<double> starts;
    QString lastTarget;
    for (const LoggedCommand &command : log) {
        if (command.text.startsWith(QStringLiteral("setPos")) && command.text != lastTarget) {
            starts << command.atMs;
            lastTarget = command.text;
        }
    }
    QList<double> result;
    for (qsizetype i = 1; i < starts.size(); ++i)
        result << starts.at(i) - starts.at(i - 1);
    return result;
}

double mean(const QList<double> &values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.isEmpty() ? 0 : sum / double(values.size());
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int positions = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    QTemporaryDir jobs;
    QList<double> lengths;
    for (int num = 1; num <= positions; ++num)
        lengths << 500 + num;
    const QString jobFile = writeJob(jobs.path(), QStringLiteral("BENCH"), lengths);
    // Far beyond a cycle that works: about three seconds a position.
    const qint64 stallMs = 30000;

    OrderRun onVirtual;
    {
        VirtualClock clock;
        onVirtual = runOrder(
            jobFile, positions, [&clock] { clock.advance(50); }, stallMs);
    }
    QElapsedTimer wall;
    wall.start();
    const OrderRun onWall = runOrder(
        jobFile, positions, [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50); }, stallMs);
    const double wallSeconds = double(wall.elapsed()) / 1000;

    const QList<double> virtualCycles = cycles(onVirtual.log);
    const QList<double> wallCycles = cycles(onWall.log);
    // Held against the same positions of the virtual run.
    const double anchorMs = mean(virtualCycles.mid(0, wallCycles.size()));
    const double ownMs = mean(wallCycles) - anchorMs;
    QTextStream out(stdout);
    out << "positions\t" << positions << "\n"
        << "cut on the virtual clock / on the wall clock\t" << onVirtual.cut << " / " << onWall.cut << "\n"
        << "messages shown\t" << onVirtual.messages + onWall.messages << "\n"
        << "stalled on the wall clock\t" << (onWall.finished ? "no" : "yes, its cycles so far count") << "\n"
        << "cycles measured\t" << virtualCycles.size() << " / " << wallCycles.size() << "\n"
        << "virtual clock: cycle per position, mean ms (protocol pauses, polls, motion and cut; the station's own "
           "time is 0 there)\t"
        << QString::number(anchorMs, 'f', 1) << "\n"
        << "virtual clock: cycle per position, median ms\t" << QString::number(median(virtualCycles), 'f', 1) << "\n"
        << "wall clock: cycle per position, mean ms\t" << QString::number(mean(wallCycles), 'f', 1) << "\n"
        << "wall clock: cycle per position, median ms\t" << QString::number(median(wallCycles), 'f', 1) << "\n"
        << "station's own time per position, mean ms (wall - virtual; goal under 20)\t"
        << QString::number(ownMs, 'f', 1) << "\n"
        << "ratio own time / virtual-clock cycle\t" << QString::number(ownMs / anchorMs, 'f', 4) << "\n"
        << "wall time of the wall-clock run, s\t" << QString::number(wallSeconds, 'f', 0) << "\n";
    const bool whole = onVirtual.finished && onWall.finished && onVirtual.messages + onWall.messages == 0 &&
                       virtualCycles.size() == positions - 1 && wallCycles.size() == positions - 1;
    return whole ? 0 : 1;
}
