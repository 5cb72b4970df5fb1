#include "main_window.h"
#include "recording_messages.h"
#include "station_context.h"
#include "temp_station.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTest>

#include <memory>

// The main window's start-up against real start folders made by the init
// command, broken in the ways an installation breaks.
class TestStartup : public QObject
{
    Q_OBJECT

    struct Started
    {
        StationContext station;
        RecordingMessages messages;
        std::unique_ptr<TForm1> form;
    };

    std::unique_ptr<Started> start(const QString &startDir)
    {
        auto started = std::make_unique<Started>();
        const QString previous = QDir::currentPath();
        QDir::setCurrent(startDir);
        started->form = std::make_unique<TForm1>(started->station, started->messages);
        QDir::setCurrent(previous);
        return started;
    }

    // Variables count, read with isql while no station is attached.
    static QString variablesDump(const TempStation &folder)
    {
        return folder.isql(QStringLiteral("select kods, var_str from variables order by kods;"));
    }

private slots:
    void brokenInstallationsStopTheStartUp_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("expectedError");
        QTest::newRow("database missing") << QStringLiteral("remove KV.GDB") << QStringLiteral("KV.GDB");
        QTest::newRow("database corrupt") << QStringLiteral("corrupt KV.GDB") << QString();
        QTest::newRow("setting does not convert") << QStringLiteral("update variables set var_str = '' where kods = 'WCUT';")
                                                  << QStringLiteral("'' is not a valid integer value");
        QTest::newRow("displacement missing") << QStringLiteral("drop table displacement;")
                                              << QStringLiteral("DISPLACEMENT");
        QTest::newRow("serial port absent")
            << QStringLiteral("update variables set var_str = '/dev/varmet-no-such-port' where kods = 'COMPORT';")
            << QString();
    }
    void brokenInstallationsStopTheStartUp()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, expectedError);
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        if (breakage == QStringLiteral("remove KV.GDB")) {
            QVERIFY(QFile::remove(folder.databasePath()));
        } else if (breakage == QStringLiteral("corrupt KV.GDB")) {
            QFile file(folder.databasePath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(16384, 'x'));
        } else {
            folder.isql(breakage + QStringLiteral("\ncommit;"));
        }
        const bool databaseUsable = QFile::exists(folder.databasePath()) && !breakage.startsWith(u'c');
        const QString before = databaseUsable ? variablesDump(folder) : QString();

        auto started = start(folder.dir());
        TForm1 &form = *started->form;
        QCOMPARE(started->messages.errors.size(), 1);
        QVERIFY2(started->messages.errors.first().contains(expectedError, Qt::CaseInsensitive),
                 qPrintable(started->messages.errors.first()));
        QCOMPARE(started->messages.total(), 1);
        // The window opens without the caption prefix, with empty lists.
        QCOMPARE(form.windowTitle(), QStringLiteral("Varmet"));
        QCOMPARE(form.ListBox1->count(), 0);
        QCOMPARE(form.Label_CurrPoz->text(), QStringLiteral("0000.0"));
        QCOMPARE(form.Label_Info->text(), QStringLiteral("Label_Info"));
        QVERIFY(!form.ComPort.isOpen());
        // Stopped before the port step the poll timer keeps running: with the
        // design period before the settings were read, with INTERVAL after.
        QVERIFY(form.Timer1.isEnabled());
        const bool settingsRead = breakage.contains(QStringLiteral("COMPORT"));
        QCOMPARE(form.Timer1.interval(), settingsRead ? started->station.settings.INTERVAL : 100);
        form.IBDatabase1.disconnect();
        if (databaseUsable)
            QCOMPARE(variablesDump(folder), before);
    }

    void windowTakesTheScreenLessTwentyPixels()
    {
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        QFile::remove(folder.databasePath());
        auto started = start(folder.dir());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(started->form->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(started->form->size(), QSize(screen.width(), screen.height() - 20));
        QCOMPARE(started->station.state.SawOutFlag, 1);
        QCOMPARE(started->station.state.ProjectTitle, QStringLiteral("Проект не выбран!!!"));
        QCOMPARE(started->station.state.StartDir, QDir(folder.dir()).absolutePath());
        started->form->show();
        QCOMPARE(started->form->Label13->text(), QStringLiteral("Проект не выбран!!!"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
