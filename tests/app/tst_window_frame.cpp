#include "app/station.h"
#include "core/event_log.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

// The main window under a real window manager, which puts a frame and a
// title bar around it (run through with_window_manager.sh).
class TestWindowFrame : public QObject
{
    Q_OBJECT
private slots:
    void wholeWindowTakesTheScreenLessTwentyPixels()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X display with a window manager: run through tests/app/with_window_manager.sh");
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        // Without a database the start-up stops after placing the window.
        QVERIFY(QFile::remove(folder.databasePath()));
        RecordingMessages messages;
        EventLog events;
        Station station(folder.dir(), messages, events);
        QCOMPARE(messages.errors.size(), 1);

        station.show();
        const MainWindow &form = station.mainWindow;
        // The window manager has framed it: without a frame nothing is checked.
        QTRY_VERIFY_WITH_TIMEOUT(form.frameGeometry() != form.geometry(), 10000);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QTRY_COMPARE_WITH_TIMEOUT(form.frameGeometry(), QRect(0, 0, screen.width(), screen.height() - 20), 10000);
    }
};

QTEST_MAIN(TestWindowFrame)
#include "tst_window_frame.moc"
