// A stand-in for the axis controller on a pseudo-terminal: the station opens
// the printed device as its serial port. See docs/simulator.md.

#include "axis_machine.h"
#include "command_log.h"
#include "command_stream.h"
#include "console_commands.h"
#include "core/scaled_clock.h"
#include "core/termination_signals.h"
#include "line_noise.h"
#include "simulated_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <unistd.h>

namespace {

// Defaults hold for whatever the command line leaves out or gives in an unusable form.
struct Options
{
    QString linkPath;
    QString logPath;
    bool automatic = false;
    bool verbose = false;
    int quietMs = 20;
    int noiseRate = 0;
    int dropAfterMs = -1;   // none
    int returnAfterMs = -1; // stays down until the "return" line
    double timeScale = 1;
    AxisMachine::Timing timing;
};

// A missing option reads as an empty string, which fails to convert, so absent, non-numeric and
// negative values all give the fallback. Zero is accepted: "--drop-after 0" drops the line at
// once, while -1 as the fallback keeps meaning "not asked for".
int intOption(const QCommandLineParser &parser, const QString &name, int fallback)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

Options parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Axis controller simulator on a pseudo-terminal."));
    parser.addHelpOption();
    // Without valueName the option is a plain switch, read with isSet(); with one it expects a
    // value.
    const auto option = [&parser](const char *name, const char *help, const char *valueName = nullptr) {
        parser.addOption(valueName ? QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                                        QString::fromLatin1(valueName))
                                   : QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help)));
    };
    option("link", "Also make PATH a symbolic link to the device.", "path");
    option("log", "Log every received command with its time and gap to FILE.", "file");
    option("auto", "Run the machine cycle by itself: pieces arrive and are cut.");
    option("material-delay", "Automatic cycle: stop up at the target until the piece arrives (ms, 1500).", "ms");
    option("cut-delay", "Automatic cycle: stop down until the cut (ms, 1000).", "ms");
    option("saw-out", "Automatic cycle: how long saw-out stays on after a cut (ms, 800).", "ms");
    option("motion-scale", "Multiply the axis speed and acceleration (1).", "factor");
    option("time-scale", "Run the machine's time this many times as fast as the wall clock (1).", "factor");
    option("quiet-ms", "Quiet time that closes a command with an argument (ms, 20).", "ms");
    option("noise", "Stray bytes and malformed packets on the line, bytes per second (0).", "rate");
    option("drop-after", "Drop the line MS after the start, as a pulled adapter.", "ms");
    option("return-after", "Bring a dropped line back MS after the drop, at the same --link path.", "ms");
    option("verbose", "Echo every command on standard error.");
    // Ends the process itself after --help or an unknown option, so the code below sees a
    // well-formed command line.
    parser.process(app);

    Options options;
    options.linkPath = parser.value(QStringLiteral("link"));
    options.logPath = parser.value(QStringLiteral("log"));
    options.automatic = parser.isSet(QStringLiteral("auto"));
    options.verbose = parser.isSet(QStringLiteral("verbose"));
    // Each field passes its own default as the fallback, so the defaults live in the structs
    // alone; the numbers in the help texts repeat them and must be changed along with them.
    options.quietMs = intOption(parser, QStringLiteral("quiet-ms"), options.quietMs);
    options.noiseRate = intOption(parser, QStringLiteral("noise"), options.noiseRate);
    options.dropAfterMs = intOption(parser, QStringLiteral("drop-after"), options.dropAfterMs);
    options.returnAfterMs = intOption(parser, QStringLiteral("return-after"), options.returnAfterMs);
    AxisMachine::Timing &timing = options.timing;
    timing.materialDelayMs = intOption(parser, QStringLiteral("material-delay"), timing.materialDelayMs);
    timing.cutDelayMs = intOption(parser, QStringLiteral("cut-delay"), timing.cutDelayMs);
    timing.sawOutMs = intOption(parser, QStringLiteral("saw-out"), timing.sawOutMs);
    bool ok = false;
    const double scale = parser.value(QStringLiteral("motion-scale")).toDouble(&ok);
    // Zero or a negative factor would stop or reverse the motion, so the default of 1 stays.
    if (ok && scale > 0)
        timing.motionScale = scale;
    const double timeScale = parser.value(QStringLiteral("time-scale")).toDouble(&ok);
    if (ok && timeScale > 0)
        options.timeScale = timeScale;
    return options;
}

// Drops the line after the given time and brings it back after another,
// for tests and demonstrations of a lost and returning controller.
void scheduleOutage(const Options &options, SimulatedLine &line)
{
    if (options.dropAfterMs < 0)
        return;
    // The line is the timer's context object, so a pending outage is cancelled when the line is
    // destroyed. Both delays are wall-clock time, untouched by --time-scale.
    QTimer::singleShot(options.dropAfterMs, &line, [&line, returnAfterMs = options.returnAfterMs] {
        line.drop();
        // Counted from the drop, not the start: --drop-after 2000 with --return-after 500 brings
        // the line back about 2500 ms after the start. If a "return" line got there first,
        // bringBack() finds the line up and does nothing.
        if (returnAfterMs >= 0)
            QTimer::singleShot(returnAfterMs, &line, [&line] { line.bringBack(); });
    });
}

} // namespace

// Wires the parts together and runs the event loop: bytes from the line go through the stream into
// whole commands, which are logged and then executed, and the machine's packets go back out over
// the same line. Declaration order matters, since locals are destroyed in reverse: the line and
// the clock outlive the machine and the noise that use them.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Options options = parseOptions(app);
    try {
        SimulatedLine line(options.linkPath);
        // The machine, the quiet time and the log's times run on this clock.
        ScaledClock clock(options.timeScale);
        // Must come before the machine is made, because the machine keeps the clock it finds at
        // construction.
        installStationClock(&clock);
        CommandLog log(options.logPath, QDateTime::currentDateTime());
        AxisMachine machine(options.timing, options.automatic);
        CommandStream stream;

        // Packets produced while the line is down are discarded by send(), so the machine runs on
        // through an outage.
        QObject::connect(&machine, &AxisMachine::packetToSend,
                         [&line](const QByteArray &packet) { line.send(packet); });
        LineNoise noise;
        QObject::connect(&noise, &LineNoise::bytesToSend, [&line](const QByteArray &bytes) { line.send(bytes); });
        noise.setRate(options.noiseRate);
        // Shared by the three places that yield commands: new bytes, the quiet timeout and the end
        // of the run. Unrecognised bytes are logged with a leading "?" but never reach the
        // machine.
        const auto handle = [&](const QList<CommandStream::Command> &commands) {
            for (const CommandStream::Command &command : commands) {
                const QString text =
                    command.word.isEmpty() ? QStringLiteral("?") + command.argument : command.word + command.argument;
                log.record(text, command.arrivedNs);
                if (options.verbose)
                    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
                if (!command.word.isEmpty())
                    machine.execute(command.word, command.argument);
            }
        };

        // Closes a command whose argument might still grow. After "setSpeed30" nothing is executed
        // yet; if "00" follows within the quiet time the command becomes setSpeed3000, otherwise
        // the timeout sends it on with 30.
        QTimer quiet;
        quiet.setSingleShot(true);
        quiet.setTimerType(Qt::PreciseTimer);
        // A timeout with nothing pending is harmless, as flush() then returns an empty list.
        QObject::connect(&quiet, &QTimer::timeout, [&] { handle(stream.flush()); });

        QObject::connect(&line, &SimulatedLine::received, [&](const QByteArray &bytes) {
            // All bytes of one read share this arrival time, so commands that came in together are
            // logged with a gap of 0.000.
            handle(stream.feed(bytes, clock.nowNs()));
            // start() on a running timer begins the wait again, so the quiet time counts from the
            // latest bytes. quietMs is in station-clock time and QTimer runs on wall time, hence
            // the conversion.
            if (stream.hasPending())
                quiet.start(clock.wallMs(options.quietMs));
        });

        TerminationSignals termination;
        // Quitting through the event loop lets the destructors run, and the line's destructor
        // removes the symbolic link.
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, &QCoreApplication::quit);
        ConsoleCommands console(machine);
        QObject::connect(&console, &ConsoleCommands::quitRequested, &app, &QCoreApplication::quit);
        QObject::connect(&console, &ConsoleCommands::noiseRateRequested, &noise, &LineNoise::setRate);
        QObject::connect(&console, &ConsoleCommands::dropRequested, &line, &SimulatedLine::drop);
        QObject::connect(&console, &ConsoleCommands::returnRequested, &line, &SimulatedLine::bringBack);
        scheduleOutage(options, line);

        // The device path is the first line of output, and the flush delivers it even when
        // standard output is a pipe, where a reader may be waiting for it. It is printed once;
        // after an outage the fresh device is found through the --link path.
        std::printf("%s\n", line.devicePath().toLocal8Bit().constData());
        std::fflush(stdout);

        const int result = app.exec();
        // A command still waiting for its quiet time when the loop ends is logged and executed
        // too.
        handle(stream.flush());
        return result;
    } catch (const std::exception &error) {
        // Reached when, for example, the pseudo-terminal, the link or the log file cannot be made.
        std::fprintf(stderr, "axis-simulator: %s\n", error.what());
        return 1;
    }
}
