#include "station_scenario.h"

#include "app/named_control.h"
#include "app/shift_report_window.h"
#include "app/station.h"
#include "captured_messages.h"
#include "core/event_log.h"
#include "core/handler_guard.h"
#include "core/station_error.h"
#include "demo_start_folder.h"
#include "shots.h"
#include "simulator_child.h"
#include "sticker_designer_shot.h"
#include "workflow/cycle_monitor.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The screens of the line's stations. The window takes the screen less the
// task bar's 20 lines and a window manager's title bar of about 25.
const QList<QSize> stationScreens = {{1024, 768}, {1280, 1024}, {1366, 768}, {1920, 1080}};
constexpr int TaskBarAndTitle = 45;

// The window on a common shop-floor touch screen.
constexpr QSize MainWindowSize(1366, 768 - TaskBarAndTitle);

template <typename Control> Control &control(const Station &station, const char *name)
{
    return namedControl<Control>(station.mainWindow, QString::fromLatin1(name));
}

QLabel &label(const Station &station, const char *name)
{
    return control<QLabel>(station, name);
}

void requireQuiet(const CapturedMessages &messages, const QString &step)
{
    if (!messages.unexpected().isEmpty())
        throw StationError(step + QStringLiteral(": the station showed \"") + messages.unexpected().join(u'|') + u'"');
}

// The box asked for with captureNextBox has been shown and saved; the
// station's boxes return at once, so the picture is taken from the event loop.
void waitForBox(const CapturedMessages &messages, const QString &what)
{
    waitUntil([&messages] { return messages.captured() || !messages.unexpected().isEmpty(); }, what);
    requireQuiet(messages, what);
}

// Lets the windows lay out and repaint before a picture is taken.
void settle()
{
    int ticks = 0;
    waitUntil([&ticks] { return ++ticks > 20; }, QStringLiteral("the windows to settle"));
}

// The command sequences the scenario started have played out.
void waitForSequences(const Station &station)
{
    waitUntil([&station] { return !station.scheduler.busy(); }, QStringLiteral("the command sequences to end"));
}

void waitForArrival(const Station &station)
{
    waitUntil(
        [&station] {
            return label(station, "stageLabel").text() == QStringLiteral("STAGE 3") &&
                   !CycleMonitor::awayFromTarget(station.workflow.session.shownTarget(),
                                                 station.reports.status().positionTenths);
        },
        QStringLiteral("the axis to reach ") + label(station, "targetLength").text());
}

void waitForFlags(const Station &station, const QString &flags)
{
    waitUntil([&station, &flags] { return label(station, "cycleFlagsLine").text() == flags; },
              QStringLiteral("the flags ") + flags);
}

// The machine's inputs through the simulator's console: a piece comes in,
// the stop goes down by itself; the saw cuts and the next position follows.
void cutThePiece(const Station &station, SimulatorChild &simulator)
{
    const int row = station.workflow.session.currentIndex();
    simulator.input("material 0");
    simulator.input("sawout 1");
    waitUntil([&station, row] { return station.workflow.session.currentIndex() == row + 1; },
              QStringLiteral("the automatic advance"));
    simulator.input("sawout 0");
}

void pieceIn(const Station &station, SimulatorChild &simulator)
{
    simulator.input("material 1");
    waitForFlags(station, QStringLiteral("vyhod_pila = 0 Perehod = 1 mat = 1"));
}

void typeOnKeypad(KeypadWindow &keypad, const QString &digits)
{
    const QList<QToolButton *> keys = {keypad.key0, keypad.key1, keypad.key2, keypad.key3, keypad.key4,
                                       keypad.key5, keypad.key6, keypad.key7, keypad.key8, keypad.key9};
    while (!keypad.lengthEntry->text().isEmpty())
        keypad.backspaceButton->click();
    for (const QChar c : digits)
        (c == u'.' ? keypad.pointKey : keys.at(c.digitValue()))->click();
    if (keypad.lengthEntry->text() != digits)
        throw StationError(QStringLiteral("The keypad shows \"") + keypad.lengthEntry->text() + QStringLiteral("\""));
}

void takeMainWindowShots(Station &station, SimulatorChild &simulator, CapturedMessages &messages, const QDir &images)
{
    MainWindow &form = station.mainWindow;
    control<QToolButton>(station, "jobButton").click();
    waitUntil([&station] { return !station.workflow.jobs.importRunning(); }, QStringLiteral("the job import"));
    requireQuiet(messages, QStringLiteral("job import"));
    waitForArrival(station);
    control<QToolButton>(station, "nextButton").click();
    waitForArrival(station);
    pieceIn(station, simulator);
    cutThePiece(station, simulator);
    waitForArrival(station);
    pieceIn(station, simulator);
    settle();
    saveShot(form.grab().toImage(), images.filePath(QStringLiteral("main-window.png")));
    for (const QSize &screen : stationScreens) {
        form.resize(screen.width(), screen.height() - TaskBarAndTitle);
        settle();
        saveShot(form.grab().toImage(),
                 images.filePath(QStringLiteral("main-window-%1x%2.png").arg(screen.width()).arg(screen.height())));
    }
    form.resize(MainWindowSize);
    settle();

    // The next position, stopped half-way by the emergency stop.
    cutThePiece(station, simulator);
    const long double halfWay = station.workflow.session.shownTarget() - 500;
    waitUntil([&station, halfWay] { return station.reports.status().positionTenths / 10.0L > halfWay; },
              QStringLiteral("the axis to move"));
    simulator.input("estop 1");
    waitUntil([&station] { return label(station, "emergencyStopLabel").text() == QStringLiteral("Аварийный стоп"); },
              QStringLiteral("the emergency-stop notice"));
    control<QToolButton>(station, "traceButton").click();
    settle();
    saveShot(form.grab().toImage(), images.filePath(QStringLiteral("main-window-emergency-stop.png")));
    control<QToolButton>(station, "traceButton").click();
    simulator.input("estop 0");
    requireQuiet(messages, QStringLiteral("automatic cycle"));
}

// The line pulled in the middle of the order: the loss message as a real
// box, the main window with the link indicator and the greyed figures, then
// the line back and the station answering again.
void takeLinkLostShots(Station &station, SimulatorChild &simulator, CapturedMessages &messages, const QDir &images)
{
    MainWindow &form = station.mainWindow;
    messages.captureNextBox(images.filePath(QStringLiteral("message-link-lost.png")));
    simulator.input("drop");
    waitUntil([&station] { return station.linkSupervisor.state() == LinkSupervisor::LinkState::Lost; },
              QStringLiteral("the link to be lost"));
    waitForBox(messages, QStringLiteral("the message that the link is lost"));
    settle();
    saveShot(form.grab().toImage(), images.filePath(QStringLiteral("main-window-link-lost.png")));
    simulator.input("return");
    waitUntil([&station] { return station.linkSupervisor.state() == LinkSupervisor::LinkState::Answering; },
              QStringLiteral("the link to come back"));
    requireQuiet(messages, QStringLiteral("link back"));
}

// A window opened by its button on the main window, laid out and painted.
void openByButton(QToolButton *button, const QWidget &window)
{
    button->click();
    waitUntil([&window] { return window.isVisible(); }, window.windowTitle());
    settle();
}

void takeKeypadShots(Station &station, CapturedMessages &messages, const QDir &images)
{
    KeypadWindow &keypad = station.keypad();
    openByButton(&control<QToolButton>(station, "keypadButton"), keypad);
    typeOnKeypad(keypad, QStringLiteral("1450.5"));
    settle();
    saveShot(keypad.grab().toImage(), images.filePath(QStringLiteral("keypad.png")));

    // A length beyond MAX_L: the range message, as a real box.
    typeOnKeypad(keypad, QStringLiteral("7000"));
    messages.captureNextBox(images.filePath(QStringLiteral("message-range.png")));
    keypad.sendButton->click();
    waitForBox(messages, QStringLiteral("the refusal of 7000 mm"));
    requireQuiet(messages, QStringLiteral("keypad"));
}

void takeSettingsShot(Station &station, CapturedMessages &messages, const QDir &images)
{
    MachineSettingsWindow &settings = station.machineSettings();
    openByButton(&control<QToolButton>(station, "settingsButton"), settings);
    saveShot(settings.grab().toImage(), images.filePath(QStringLiteral("settings-window.png")));
    settings.close();
    requireQuiet(messages, QStringLiteral("settings window"));
}

// The shift report of the positions cut for the main window's shots.
void takeShiftReportShot(Station &station, CapturedMessages &messages, const QDir &images)
{
    ShiftReportWindow report(station.database, messages, &station.mainWindow);
    report.showReport();
    report.show();
    report.resize(reportWindowSize(QSize(1024, 768)));
    settle();
    saveShot(report.grab().toImage(), images.filePath(QStringLiteral("shift-report.png")));
    requireQuiet(messages, QStringLiteral("shift report"));
}

// Position 6 of the first order has a normal and a remnant label; the
// second order's glass is laminated (4LAM4), which the sticker highlights.
void takeStickerShot(Station &station, CapturedMessages &messages, const QDir &images)
{
    const StickerTemplate &stickerTemplate = station.stickerReport.stickerTemplate().value();
    runGuarded(messages, [&station] { station.workflow.sequencer.goToPosition(5); });
    waitForSequences(station);
    QList<StickerRow> rows =
        station.stickerReport.labelRows(station.workflow.sequencer.currentSticker(), stickerTemplate);
    runGuarded(messages, [&station] { station.workflow.sequencer.openOrder(1); });
    waitForSequences(station);
    rows += station.stickerReport.labelRows(station.workflow.sequencer.currentSticker(), stickerTemplate).value(0);
    requireQuiet(messages, QStringLiteral("stickers"));
    if (rows.size() != 3)
        throw StationError(QStringLiteral("Expected three label rows, found %1").arg(rows.size()));
    saveShot(stickerSheet(stickerTemplate, rows, 200), images.filePath(QStringLiteral("stickers.png")));
}

} // namespace

void takeStationScreenshots(const ScenarioPaths &paths)
{
    const QDir images(paths.imageDir);
    if (!images.exists())
        throw StationError(QStringLiteral("No folder ") + paths.imageDir);
    QTemporaryDir work;
    if (!work.isValid())
        throw StationError(work.errorString());
    // A lock folder of its own: the scratch database shares nothing with a
    // station that may be running on this machine.
    const QString lockDir = work.filePath(QStringLiteral("lock"));
    QDir().mkpath(lockDir);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
    const QString startDir = work.filePath(QStringLiteral("station"));
    const QString link = work.filePath(QStringLiteral("ttyAXIS"));
    SimulatorChild simulator(paths.simulatorProgram, link, {});
    makeDemoStartFolder(paths.varmetProgram, startDir, link, paths.sampleJobDir);

    // The station takes its start folder from the current directory.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(startDir);
    CapturedMessages messages;
    EventLog events;
    Station station(startDir, messages, events, [startDir](const QString &) {
        return QDir(startDir).filePath(demoJobPath() + QStringLiteral("/240117.txt"));
    });
    messages.setParentWindow(&station.mainWindow);
    QDir::setCurrent(previous);
    requireQuiet(messages, QStringLiteral("start-up"));

    station.mainWindow.resize(MainWindowSize);
    station.show();
    takeMainWindowShots(station, simulator, messages, images);
    takeLinkLostShots(station, simulator, messages, images);
    takeKeypadShots(station, messages, images);
    takeSettingsShot(station, messages, images);
    takeShiftReportShot(station, messages, images);
    takeStickerShot(station, messages, images);
    takeStickerDesignerShot(station.stickerReport, station.workflow.sequencer.currentSticker(),
                            images.filePath(QStringLiteral("sticker-designer.png")));
    requireQuiet(messages, QStringLiteral("sticker designer"));
}
