#include "station_scenario.h"

#include "captured_messages.h"
#include "workflow/cycle_monitor.h"
#include "demo_start_folder.h"
#include "core/handler_guard.h"
#include "dialogs/keypad_window.h"
#include "dialogs/machine_settings_window.h"
#include "app/main_window.h"
#include "app/shift_report_window.h"
#include "shots.h"
#include "simulator_child.h"
#include "app/station_context.h"
#include "core/station_error.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The size of a common shop-floor touch screen, less the 20 pixels the
// station leaves for the task bar.
constexpr QSize MainWindowSize(1366, 768);

// The station's windows as the program entry makes them.
struct StationWindows
{
    StationWindows(StationContext &station, CapturedMessages &messages, const QString &jobFile)
        : mainWindow(station, messages, [jobFile](const QString &) { return jobFile; }),
          keypad(mainWindow.commandChannel, mainWindow.axisLink, station.settings, mainWindow.pollTimer, messages,
                 &mainWindow),
          machineSettings(station.settings, mainWindow.commandChannel, mainWindow.database, station.trace,
                          mainWindow.testModeTimer, messages, mainWindow.stickerDesigner(), &mainWindow)
    {
        messages.setParentWindow(&mainWindow);
        machineSettings.setShiftReportOpener(mainWindow.shiftReport());
        mainWindow.setSideWindows(&keypad, &machineSettings);
    }

    MainWindow mainWindow;
    KeypadWindow keypad;
    MachineSettingsWindow machineSettings;
};

void requireQuiet(const CapturedMessages &messages, const QString &step)
{
    if (!messages.unexpected().isEmpty())
        throw StationError(step + QStringLiteral(": the station showed \"") + messages.unexpected().join(u'|') + u'"');
}

// Lets the windows lay out and repaint before a picture is taken.
void settle()
{
    int ticks = 0;
    waitUntil([&ticks] { return ++ticks > 20; }, QStringLiteral("the windows to settle"));
}

void waitForArrival(const MainWindow &form)
{
    waitUntil(
        [&form] {
            return form.stageLabel->text() == QStringLiteral("STAGE 3") &&
                   !CycleMonitor::awayFromTarget(form.targetLength->text(), form.actualPosition->text());
        },
        QStringLiteral("the axis to reach ") + form.targetLength->text());
}

void waitForFlags(const MainWindow &form, const QString &flags)
{
    waitUntil([&form, &flags] { return form.cycleFlagsLine->text() == flags; }, QStringLiteral("the flags ") + flags);
}

// The machine's inputs through the simulator's console: a piece comes in,
// the stop goes down by itself; the saw cuts and the next position follows.
void cutThePiece(const MainWindow &form, SimulatorChild &simulator)
{
    const int row = form.positionList->currentRow();
    simulator.input("material 0");
    simulator.input("sawout 1");
    waitUntil([&form, row] { return form.positionList->currentRow() == row + 1; },
              QStringLiteral("the automatic advance"));
    simulator.input("sawout 0");
}

void pieceIn(const MainWindow &form, SimulatorChild &simulator)
{
    simulator.input("material 1");
    waitForFlags(form, QStringLiteral("vyhod_pila = 0 Perehod = 1 mat = 1"));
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

void takeMainWindowShots(MainWindow &form, SimulatorChild &simulator, CapturedMessages &messages, const QDir &images)
{
    form.jobButton->click();
    requireQuiet(messages, QStringLiteral("job import"));
    waitForArrival(form);
    form.nextButton->click();
    waitForArrival(form);
    pieceIn(form, simulator);
    cutThePiece(form, simulator);
    waitForArrival(form);
    pieceIn(form, simulator);
    settle();
    saveShot(form.grab().toImage(), images.filePath(QStringLiteral("main-window.png")));

    // The next position, stopped half-way by the emergency stop.
    cutThePiece(form, simulator);
    const long double halfWay = form.targetLength->text().toDouble() - 500;
    waitUntil([&form, halfWay] { return form.actualPosition->text().toDouble() > halfWay; },
              QStringLiteral("the axis to move"));
    simulator.input("estop 1");
    waitUntil([&form] { return form.emergencyStopLabel->text() == QStringLiteral("Аварийный стоп"); },
              QStringLiteral("the emergency-stop notice"));
    form.traceButton->click();
    settle();
    saveShot(form.grab().toImage(), images.filePath(QStringLiteral("main-window-emergency-stop.png")));
    form.traceButton->click();
    simulator.input("estop 0");
    requireQuiet(messages, QStringLiteral("automatic cycle"));
}

// The line pulled in the middle of the order: the loss message as a real
// box, the main window with the link indicator and the greyed figures, then
// the line back and the station answering again.
void takeLinkLostShots(MainWindow &form, SimulatorChild &simulator, CapturedMessages &messages, const QDir &images)
{
    messages.captureNextBox(images.filePath(QStringLiteral("message-link-lost.png")));
    simulator.input("drop");
    waitUntil([&form] { return form.linkSupervisor.state() == LinkSupervisor::LinkState::Lost; },
              QStringLiteral("the link to be lost"));
    if (!messages.captured())
        throw StationError(QStringLiteral("the loss of the link was not told"));
    settle();
    saveShot(form.grab().toImage(), images.filePath(QStringLiteral("main-window-link-lost.png")));
    simulator.input("return");
    waitUntil([&form] { return form.linkSupervisor.state() == LinkSupervisor::LinkState::Answering; },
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

void takeKeypadShots(StationWindows &windows, CapturedMessages &messages, const QDir &images)
{
    KeypadWindow &keypad = windows.keypad;
    openByButton(windows.mainWindow.keypadButton, keypad);
    typeOnKeypad(keypad, QStringLiteral("1450.5"));
    settle();
    saveShot(keypad.grab().toImage(), images.filePath(QStringLiteral("keypad.png")));

    // A length beyond MAX_L: the range message, as a real box.
    typeOnKeypad(keypad, QStringLiteral("7000"));
    messages.captureNextBox(images.filePath(QStringLiteral("message-range.png")));
    keypad.sendButton->click();
    if (!messages.captured())
        throw StationError(QStringLiteral("7000 mm was not refused"));
    requireQuiet(messages, QStringLiteral("keypad"));
}

void takeSettingsShot(StationWindows &windows, CapturedMessages &messages, const QDir &images)
{
    MachineSettingsWindow &settings = windows.machineSettings;
    openByButton(windows.mainWindow.settingsButton, settings);
    saveShot(settings.grab().toImage(), images.filePath(QStringLiteral("settings-window.png")));
    settings.close();
    requireQuiet(messages, QStringLiteral("settings window"));
}

// The shift report of the positions cut for the main window's shots.
void takeShiftReportShot(MainWindow &form, CapturedMessages &messages, const QDir &images)
{
    ShiftReportWindow report(form.database, messages, &form);
    report.showReport();
    report.show();
    settle();
    saveShot(report.grab().toImage(), images.filePath(QStringLiteral("shift-report.png")));
    requireQuiet(messages, QStringLiteral("shift report"));
}

// Position 6 of the first order has a normal and a remnant label; the
// second order's glass is laminated (4LAM4), which the sticker highlights.
void takeStickerShot(MainWindow &form, CapturedMessages &messages, const QDir &images)
{
    const StickerTemplate &stickerTemplate = form.stickerReport.stickerTemplate().value();
    form.positionList->setCurrentRow(5);
    runGuarded(messages, [&form] { form.workflow().sequencer.goToChosenPosition(); });
    QList<StickerRow> rows = form.stickerReport.currentRows(stickerTemplate);
    form.orderList->setCurrentRow(1);
    runGuarded(messages, [&form] { form.workflow().sequencer.openChosenOrder(); });
    rows += form.stickerReport.currentRows(stickerTemplate).value(0);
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
    StationContext station;
    CapturedMessages messages;
    StationWindows windows(station, messages, QDir(startDir).filePath(QStringLiteral("jobs/240117.txt")));
    QDir::setCurrent(previous);
    requireQuiet(messages, QStringLiteral("start-up"));

    windows.mainWindow.resize(MainWindowSize);
    windows.mainWindow.show();
    takeMainWindowShots(windows.mainWindow, simulator, messages, images);
    takeLinkLostShots(windows.mainWindow, simulator, messages, images);
    takeKeypadShots(windows, messages, images);
    takeSettingsShot(windows, messages, images);
    takeShiftReportShot(windows.mainWindow, messages, images);
    takeStickerShot(windows.mainWindow, messages, images);
}
