// Measures the station's command pacing on the wire and the processor time
// its pauses cost: runs start-up downloads, homings and guarded sends through
// the real serial link against the simulator and reads the simulator's log.
// Run by scripts/bench-pacing.sh, which records the figures.
//   pacing_bench [runs]

#include "controller/serial_port_link.h"
#include "tests/support/channel_rig.h"
#include "tests/support/simulator_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace {

// User plus system time of this process with all its threads; the simulator, a process of its own,
// is not included. For example, 1 s and 250000 µs become 1250 ms.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Picks the nearest rank without interpolating: of four values, 0.5 gives 1.5, rounded to index 2,
// the upper middle one. The list must not be empty; it is taken by value so that sorting leaves
// the caller's order alone.
double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(std::lround(fraction * double(values.size() - 1)));
    return values.at(index);
}

// The pause after the last command of a group is the bench's own, not the
// station's: it is not measured.
PacedSequence unmeasuredEnd(PacedSequence sequence)
{
    // A pause of -1 fails the "nominal > 0" test in main, so that gap is left out while the
    // command still counts in the text comparison.
    sequence.last().pauseAfterMs = -1;
    return sequence;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Text that is no number reads as 0 and is raised to 1, so the homing lists have at least one
    // value.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    SimulatorProcess simulator;
    if (!simulator.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(simulator.error()));
        return 1;
    }
    ChannelRig<SerialPortLink> rig(false);
    rig.link.setPortName(simulator.device());
    rig.link.open();

    // Grows in step with the sends below; a command added to one and not the other fails the
    // comparison at the end.
    PacedSequence expected;
    std::vector<double> homingCpuMs;
    std::vector<double> homingWallMs;
    for (int run = 0; run < runs; ++run) {
        rig.run(rig.channel.startupDownload(CommandChannel::PollAfter::Off));
        expected += unmeasuredEnd(startupDownload());

        const double cpuBefore = processCpuMs();
        QElapsedTimer wall;
        wall.start();
        rig.run(rig.channel.home());
        homingCpuMs.push_back(processCpuMs() - cpuBefore);
        homingWallMs.push_back(double(wall.nsecsElapsed()) / 1e6);
        // Homing leaves the poll running; it is stopped so that no tick falls into the next group.
        rig.pollTimer.setEnabled(false);
        expected += unmeasuredEnd(homingDownload());

        rig.run(rig.channel.moveTo(1000));
        expected += unmeasuredEnd(workingDownloadThen(QStringLiteral("setPos31830")));
        rig.run(rig.channel.raiseStop());
        expected += unmeasuredEnd(commandTwice(QStringLiteral("UPOR1")));
        rig.pollTimer.setEnabled(false);
    }

    QElapsedTimer settle;
    settle.start();
    // The simulator may still be reading when the last send returns. After ten seconds the
    // comparison below reports what is lacking.
    while (simulator.loggedCommands().size() < expected.size() && settle.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QList<SimulatorProcess::LoggedCommand> logged = simulator.loggedCommands();
    if (simulator.loggedTexts() != commandTexts(expected)) {
        std::fprintf(stderr, "the simulator received %lld commands, not the %lld expected\n",
                     static_cast<long long>(logged.size()), static_cast<long long>(expected.size()));
        return 1;
    }

    std::vector<double> errorsMs; // measured gap minus nominal pause
    // The equal texts make the indexes match: entry i's gap follows the pause of entry i - 1. A
    // nominal 50 ms measured as 51.2 gives 1.2; a negative error means the gap was too short.
    for (qsizetype i = 1; i < expected.size(); ++i) {
        const int nominal = expected.at(i - 1).pauseAfterMs;
        if (nominal > 0)
            errorsMs.push_back(logged.at(i).gapMs - nominal);
    }
    std::printf("runs=%d\n", runs);
    std::printf("paced_gaps=%zu\n", errorsMs.size());
    std::printf("gap_error_min_ms=%.3f\n", *std::min_element(errorsMs.begin(), errorsMs.end()));
    std::printf("gap_error_median_ms=%.3f\n", percentile(errorsMs, 0.5));
    // With 200 gaps, 0.99 × 199 rounds to index 197, the third largest error.
    std::printf("gap_error_p99_ms=%.3f\n", percentile(errorsMs, 0.99));
    std::printf("gap_error_max_ms=%.3f\n", *std::max_element(errorsMs.begin(), errorsMs.end()));
    std::printf("homing_wall_median_ms=%.1f\n", percentile(homingWallMs, 0.5));
    std::printf("homing_cpu_median_ms=%.1f\n", percentile(homingCpuMs, 0.5));
    std::printf("homing_cpu_max_ms=%.1f\n", *std::max_element(homingCpuMs.begin(), homingCpuMs.end()));
    simulator.terminate();
    return 0;
}
