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
//
// The station sees the machine only at its polls, so a cycle lasts whole poll
// intervals plus the pauses. On the virtual clock the machine's events fall
// exactly on poll ticks, and which of the two goes first there is a tie; on
// the wall clock a millisecond either way sees such an event a poll earlier or
// a poll later. A position's cycle beyond the virtual one is therefore its own
// time plus or minus a whole poll interval now and then, and those intervals
// wander in runs over hundreds of positions. The own time is counted without
// them, and how often a position gained or lost a poll is shown beside it.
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
#include <cmath>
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
    int pollIntervalMs = 0;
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
    database.connect(station.databasePath());
    StationSettings settings;
    loadStationSettings(database, settings);
    run.pollIntervalMs = settings.pollIntervalMs;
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

// Each wall-clock cycle held against the virtual cycle of the same position,
// split into the whole poll intervals the wall clock gained or lost there and
// the station's own time that is left.
struct BeyondVirtual
{
    QList<double> ownMs;
    int pollLater = 0;
    int pollEarlier = 0;
};

BeyondVirtual beyondVirtual(const QList<double> &wallCycles, const QList<double> &virtualCycles, int pollIntervalMs)
{
    BeyondVirtual result;
    for (qsizetype i = 0; i < wallCycles.size() && i < virtualCycles.size(); ++i) {
        const double beyond = wallCycles.at(i) - virtualCycles.at(i);
        const double polls = pollIntervalMs > 0 ? std::round(beyond / pollIntervalMs) : 0;
        if (polls > 0)
            ++result.pollLater;
        else if (polls < 0)
            ++result.pollEarlier;
        result.ownMs << beyond - polls * pollIntervalMs;
    }
    return result;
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
    const double beyondMs = mean(wallCycles) - anchorMs;
    const BeyondVirtual split = beyondVirtual(wallCycles, virtualCycles, onWall.pollIntervalMs);
    const double ownMs = mean(split.ownMs);
    const double ownMaxMs = split.ownMs.isEmpty() ? 0 : *std::ranges::max_element(split.ownMs);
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
        << "wall clock beyond the virtual clock, mean ms per position, whole poll intervals included\t"
        << QString::number(beyondMs, 'f', 1) << "\n"
        << "positions a poll interval (" << onWall.pollIntervalMs << " ms) later / earlier than on the virtual clock\t"
        << split.pollLater << " / " << split.pollEarlier << "\n"
        << "station's own time per position, mean ms (wall - virtual, whole poll intervals taken out; goal under "
           "20)\t"
        << QString::number(ownMs, 'f', 1) << "\n"
        << "station's own time per position, median and max ms\t" << QString::number(median(split.ownMs), 'f', 1)
        << " / " << QString::number(ownMaxMs, 'f', 1) << "\n"
        << "ratio own time / virtual-clock cycle\t" << QString::number(ownMs / anchorMs, 'f', 4) << "\n"
        << "wall time of the wall-clock run, s\t" << QString::number(wallSeconds, 'f', 0) << "\n";
    const bool whole = onVirtual.finished && onWall.finished && onVirtual.messages + onWall.messages == 0 &&
                       virtualCycles.size() == positions - 1 && wallCycles.size() == positions - 1;
    return whole ? 0 : 1;
}
