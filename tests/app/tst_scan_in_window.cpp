#include "core/event_log.h"
#include "core/piece_code.h"
#include "tests/app/sample_job_window.h"
#include "tests/support/recording_messages.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Runs a program with the event loop running, so the station takes the keys
// it sends as they come; whether it ended well.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 30000) &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Text typed as key presses sent to the X server by xdotool, delayMs apart.
bool typeOnDisplay(const QString &text, int delayMs)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs),
                                           QStringLiteral("--"), text});
}

// The keys of a 2D scanner: the text a few milliseconds a key, then Enter.
bool typeLikeAScanner(const QString &text)
{
    return typeOnDisplay(text, 5) && run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
}

// The display's keyboard layout ("us", "ru").
bool setLayout(const QString &layout)
{
    return run(QStringLiteral("setxkbmap"), {layout});
}

// The letters of a Latin text on the same keys of the Russian layout, as a
// scanner set to that layout types them (capitals only: the codes have no
// small letters).
QString inRussianLayout(const QString &latin)
{
    const QString keys = QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNM");
    const QString russian = QStringLiteral("ЙЦУКЕНГШЩЗФЫВАПРОЛДЯЧСМИТЬ");
    QString text;
    for (const QChar character : latin) {
        const qsizetype at = keys.indexOf(character);
        text += at < 0 ? character : russian.at(at);
    }
    return text;
}

} // namespace

// A scan in the running station's window on an X display with a window
// manager (run through with_window_manager.sh): xdotool's keys at a
// scanner's pace show the piece, and the focused control gets none of them.
class TestScanInWindow : public QObject
{
    Q_OBJECT

    TempStation folder;
    SimulatorProcess simulator;
    RecordingMessages messages;
    EventLog events;
    std::unique_ptr<Station> station;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X display with a window manager: run through tests/app/with_window_manager.sh");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is missing: install the package xdotool (scripts/install-deps.sh)");
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        folder.isql(QStringLiteral("update variables set var_str = '%1' where kods = 'COMPORT';\ncommit;")
                        .arg(simulator.device()));
        station = startWithSampleJob(folder.dir(), messages, events);
        station->show();
        QVERIFY(QTest::qWaitForWindowActive(&station->mainWindow, 10000));
        QVERIFY(settleScheduler(station->scheduler));
        QVERIFY(importJob(*station));
        QVERIFY(settleScheduler(station->scheduler));
    }

    void scanShowsThePiece_data()
    {
        QTest::addColumn<bool>("keypadOpen");
        QTest::addColumn<bool>("russianLayout");
        QTest::newRow("position list focused") << false << false;
        QTest::newRow("keypad open") << true << false;
        QTest::newRow("scanner in Russian layout") << false << true;
    }
    void scanShowsThePiece()
    {
        QFETCH(bool, keypadOpen);
        QFETCH(bool, russianLayout);
        const OrderSession &session = station->workflow.session;
        const int current = session.currentIndex();
        const int scanned = (current + 2) % int(session.positions().size());
        const QString code = pieceCode(
            {station->startFolder.stationName(), session.order().fingerprint, session.positions().at(scanned).num, 1});
        auto &positions = mainControl<QListWidget>(*station, "positionList");
        QWidget *focused = &positions;
        if (keypadOpen) {
            station->keypad().show();
            QVERIFY(QTest::qWaitForWindowActive(&station->keypad(), 10000));
            focused = station->keypad().lengthEntry;
        } else {
            station->mainWindow.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&station->mainWindow, 10000));
        }
        focused->setFocus();
        QTRY_VERIFY(focused->hasFocus());

        // With the Russian layout on, the Cyrillic letters are on the keys a
        // scanner presses for the code's Latin ones.
        if (russianLayout && QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
            QSKIP("setxkbmap is missing: install the package x11-xkb-utils (scripts/install-deps.sh)");
        if (russianLayout)
            QVERIFY(setLayout(QStringLiteral("ru")));
        const bool typed = typeLikeAScanner(russianLayout ? inRussianLayout(code) : code);
        if (russianLayout)
            QVERIFY(setLayout(QStringLiteral("us")));
        QVERIFY(typed);

        PieceView &view = station->scanning.view();
        QTRY_VERIFY_WITH_TIMEOUT(view.isVisible() && view.shownCode() == code, 10000);
        QCOMPARE(station->keypad().lengthEntry->text(), QString());
        // The list's type-ahead got no letter: the selection stays.
        QCOMPARE(positions.currentRow(), current);
        QCOMPARE(session.currentIndex(), current);
        view.hide();
        station->keypad().hide();
    }

    // A person's typing into the open keypad, each key held back only while
    // the filter waits for a scanner's next one, reaches the entry whole.
    void typingReachesTheKeypad()
    {
        KeypadWindow &keypad = station->keypad();
        keypad.show();
        QVERIFY(QTest::qWaitForWindowActive(&keypad, 10000));
        keypad.lengthEntry->setFocus();
        QTRY_VERIFY(keypad.lengthEntry->hasFocus());
        QVERIFY(typeOnDisplay(QStringLiteral("1250.5"), 120));
        QTRY_COMPARE_WITH_TIMEOUT(keypad.lengthEntry->text(), QStringLiteral("1250.5"), 10000);
        keypad.hide();
    }
};

QTEST_MAIN(TestScanInWindow)
#include "tst_scan_in_window.moc"
