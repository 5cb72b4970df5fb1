#include "app/main_window.h"
#include "app/station_context.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>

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
        std::unique_ptr<MainWindow> form;
    };

    std::unique_ptr<Started> start(const QString &startDir)
    {
        auto started = std::make_unique<Started>();
        const QString previous = QDir::currentPath();
        QDir::setCurrent(startDir);
        started->form = std::make_unique<MainWindow>(started->station, started->messages);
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
        QTest::newRow("setting does not convert")
            << QStringLiteral("update variables set var_str = '' where kods = 'WCUT';")
            << QStringLiteral("'' is not a valid integer value");
        QTest::newRow("displacement missing")
            << QStringLiteral("drop table displacement;") << QStringLiteral("DISPLACEMENT");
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
        MainWindow &form = *started->form;
        QCOMPARE(started->messages.errors.size(), 1);
        QVERIFY2(started->messages.errors.first().contains(expectedError, Qt::CaseInsensitive),
                 qPrintable(started->messages.errors.first()));
        QCOMPARE(started->messages.total(), 1);
        // The window opens without the caption prefix, with empty lists.
        QCOMPARE(form.windowTitle(), QStringLiteral("Varmet"));
        QCOMPARE(form.orderList->count(), 0);
        QCOMPARE(form.actualPosition->text(), QStringLiteral("0000.0"));
        QCOMPARE(form.controllerTraceLine->text(), QStringLiteral("Label_Info"));
        QVERIFY(!form.axisLink.isOpen());
        // Stopped before the port step the poll timer keeps running with its
        // design period.
        QVERIFY(form.pollTimer.isEnabled());
        QCOMPARE(form.pollTimer.interval(), 100);
        form.database.disconnect();
        if (databaseUsable)
            QCOMPARE(variablesDump(folder), before);
    }

    // Every placed control carries the words of its role, so that a screen
    // reader or an automation tool finds it by what it does.
    void controlsAreNamedByTheirRole()
    {
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        QFile::remove(folder.databasePath());
        auto started = start(folder.dir());
        const MainWindow &form = *started->form;
        const QList<QPair<const QWidget *, QString>> expected = {
            {form.orderList, QStringLiteral("order list")},
            {form.positionList, QStringLiteral("position list")},
            {form.targetLength, QStringLiteral("target length")},
            {form.actualPosition, QStringLiteral("actual position")},
            {form.nextButton, QStringLiteral("next button")},
            {form.stopUpButton, QStringLiteral("stop up button")},
            {form.sawOffButton, QStringLiteral("saw off button")},
            {form.traceView, QStringLiteral("trace view")},
        };
        for (const auto &[control, words] : expected)
            QCOMPARE(control->accessibleName(), words);
        for (const QWidget *control : form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            for (const QWidget *placed : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (!placed->objectName().isEmpty())
                    QVERIFY2(!placed->accessibleName().isEmpty(), qPrintable(placed->objectName()));
            }
        }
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
        QCOMPARE(started->station.state.sawOut, true);
        QCOMPARE(started->station.state.projectTitle, QStringLiteral("Проект не выбран!!!"));
        QCOMPARE(started->station.state.startDir, QDir(folder.dir()).absolutePath());
        started->form->show();
        QCOMPARE(started->form->projectTitle->text(), QStringLiteral("Проект не выбран!!!"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
