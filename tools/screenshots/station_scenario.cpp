#include "station_scenario.h"

#include "captured_messages.h"
#include "configure_machine.h"
#include "cycle_monitor.h"
#include "demo_start_folder.h"
#include "handler_guard.h"
#include "klaviatura.h"
#include "main_window.h"
#include "shots.h"
#include "simulator_child.h"
#include "station_context.h"
#include "station_error.h"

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
        : form1(station, messages, [jobFile](const QString &) { return jobFile; }),
          klaviatura(form1.Channel, form1.ComPort, station.settings, form1.Timer1, messages, &form1),
          configureMachine(station.settings, station.state, form1.Channel, form1.IBDatabase1, station.trace,
                           form1.Timer2, messages, form1.stickerDesigner(), &form1)
    {
        messages.setParentWindow(&form1);
        form1.setSideWindows(&klaviatura, &configureMachine);
    }

    TForm1 form1;
    TKlaviatura klaviatura;
    TConfigureMachine configureMachine;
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

void waitForArrival(const TForm1 &form)
{
    waitUntil(
        [&form] {
            return form.Label7->text() == QStringLiteral("STAGE 3") &&
                   !CycleMonitor::awayFromTarget(form.Label1->text(), form.Label_CurrPoz->text());
        },
        QStringLiteral("the axis to reach ") + form.Label1->text());
}

void waitForFlags(const TForm1 &form, const QString &flags)
{
    waitUntil([&form, &flags] { return form.Label8->text() == flags; }, QStringLiteral("the flags ") + flags);
}

// The machine's inputs through the simulator's console: a piece comes in,
// the stop goes down by itself; the saw cuts and the next position follows.
void cutThePiece(const TForm1 &form, SimulatorChild &simulator)
{
    const int row = form.ListBox2->currentRow();
    simulator.input("material 0");
    simulator.input("sawout 1");
    waitUntil([&form, row] { return form.ListBox2->currentRow() == row + 1; }, QStringLiteral("the automatic advance"));
    simulator.input("sawout 0");
}

void pieceIn(const TForm1 &form, SimulatorChild &simulator)
{
    simulator.input("material 1");
    waitForFlags(form, QStringLiteral("vyhod_pila = 0 Perehod = 1 mat = 1"));
}

void typeOnKeypad(TKlaviatura &keypad, const QString &digits)
{
    const QList<QToolButton *> keys = {
        keypad.SpeedButton11, keypad.SpeedButton1, keypad.SpeedButton2, keypad.SpeedButton3, keypad.SpeedButton4,
        keypad.SpeedButton5,  keypad.SpeedButton6, keypad.SpeedButton7, keypad.SpeedButton8, keypad.SpeedButton9};
    while (!keypad.Edit1->text().isEmpty())
        keypad.SpeedButton13->click();
    for (const QChar c : digits)
        (c == u'.' ? keypad.SpeedButton10 : keys.at(c.digitValue()))->click();
    if (keypad.Edit1->text() != digits)
        throw StationError(QStringLiteral("The keypad shows \"") + keypad.Edit1->text() + QStringLiteral("\""));
}

void takeMainWindowShots(TForm1 &form, SimulatorChild &simulator, CapturedMessages &messages, const QDir &images)
{
    form.SpeedProject->click();
    requireQuiet(messages, QStringLiteral("job import"));
    waitForArrival(form);
    form.SpeedNext->click();
    waitForArrival(form);
    pieceIn(form, simulator);
    cutThePiece(form, simulator);
    waitForArrival(form);
    pieceIn(form, simulator);
    settle();
    saveShot(form.grab().toImage(), images.filePath(QStringLiteral("main-window.png")));

    // The next position, stopped half-way by the emergency stop.
    cutThePiece(form, simulator);
    const long double halfWay = form.Label1->text().toDouble() - 500;
    waitUntil([&form, halfWay] { return form.Label_CurrPoz->text().toDouble() > halfWay; },
              QStringLiteral("the axis to move"));
    simulator.input("estop 1");
    waitUntil([&form] { return form.Label6->text() == QStringLiteral("Аварийный стоп"); },
              QStringLiteral("the emergency-stop notice"));
    form.SpeedButton2->click();
    settle();
    saveShot(form.grab().toImage(), images.filePath(QStringLiteral("main-window-emergency-stop.png")));
    form.SpeedButton2->click();
    simulator.input("estop 0");
    requireQuiet(messages, QStringLiteral("automatic cycle"));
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
    TKlaviatura &keypad = windows.klaviatura;
    openByButton(windows.form1.ButtonHand, keypad);
    typeOnKeypad(keypad, QStringLiteral("1450.5"));
    settle();
    saveShot(keypad.grab().toImage(), images.filePath(QStringLiteral("keypad.png")));

    // A length beyond MAX_L: the range message, as a real box.
    typeOnKeypad(keypad, QStringLiteral("7000"));
    messages.captureNextBox(images.filePath(QStringLiteral("message-range.png")));
    keypad.SpeedButton12->click();
    if (!messages.captured())
        throw StationError(QStringLiteral("7000 mm was not refused"));
    requireQuiet(messages, QStringLiteral("keypad"));
}

void takeSettingsShot(StationWindows &windows, CapturedMessages &messages, const QDir &images)
{
    TConfigureMachine &settings = windows.configureMachine;
    openByButton(windows.form1.SpeedSetting, settings);
    saveShot(settings.grab().toImage(), images.filePath(QStringLiteral("settings-window.png")));
    settings.close();
    requireQuiet(messages, QStringLiteral("settings window"));
}

// Position 6 of the first order has a normal and a remnant label; the
// second order's glass is laminated (4LAM4), which the sticker highlights.
void takeStickerShot(TForm1 &form, CapturedMessages &messages, const QDir &images)
{
    const StickerTemplate &stickerTemplate = form.frxReport1.stickerTemplate().value();
    form.ListBox2->setCurrentRow(5);
    runGuarded(messages, [&form] { form.workflow().sequencer.ListBox2Click(); });
    QList<StickerRow> rows = form.frxReport1.currentRows(stickerTemplate);
    form.ListBox1->setCurrentRow(1);
    runGuarded(messages, [&form] { form.workflow().sequencer.ListBox1Click(); });
    rows += form.frxReport1.currentRows(stickerTemplate).value(0);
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

    windows.form1.resize(MainWindowSize);
    windows.form1.show();
    takeMainWindowShots(windows.form1, simulator, messages, images);
    takeKeypadShots(windows, messages, images);
    takeSettingsShot(windows, messages, images);
    takeStickerShot(windows.form1, messages, images);
}
