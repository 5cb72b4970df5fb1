#include "app/station_lock.h"
#include "core/ini_file.h"
#include "tests/support/temp_station.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A start folder made by the init command whose serial port does not exist.
struct PortlessFolder : TempStation
{
    PortlessFolder()
    {
        if (isValid())
            isql(QStringLiteral("update variables set var_str = '/dev/varmet-no-such-port' where kods = 'COMPORT';\n"
                                "commit;"));
    }
};

// The Varmet program as the operator's desktop starts it: its command line
// and the one station a start folder may have. The stations start in folders
// without a serial port, so each one waits in its start-up error box until it
// is asked to end.
class TestStationProcess : public QObject
{
    Q_OBJECT

    static QString varmet() { return builtExecutable(QStringLiteral("Varmet")); }

    static void startStation(QProcess &process, const TempStation &folder, const QStringList &arguments = {})
    {
        process.setWorkingDirectory(folder.dir());
        process.start(varmet(), arguments);
    }

    // The process that holds the start folder's lock, 0 when none does.
    static qint64 lockOwner(const TempStation &folder) { return StationLock::holderOf(folder.dir()); }

    // Ends a station as a service manager does; it closes its box and exits.
    static int endStation(QProcess &process)
    {
        process.terminate();
        if (!process.waitForFinished(30000)) {
            process.kill();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private slots:
    void helpAndVersionPrintAndEnd_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("printed");
        QTest::newRow("help") << QStringLiteral("--help") << QStringLiteral("usage: Varmet");
        QTest::newRow("version") << QStringLiteral("--version") << QStringLiteral("Varmet " VARMET_PROJECT_VERSION);
    }
    void helpAndVersionPrintAndEnd()
    {
        QFETCH(QString, flag);
        QFETCH(QString, printed);
        QProcess process;
        process.start(varmet(), {flag});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).startsWith(printed));
    }

    // --printer puts the sticker printer into the new Korvel.INI, where the
    // station reads it; without it the key is left out (the default printer).
    void initCommandWritesThePrinter_data()
    {
        QTest::addColumn<QStringList>("printerArguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("printer");
        QTest::newRow("queue name") << QStringList{u"--printer"_qs, u"Zebra_ZD421"_qs} << 0 << u"Zebra_ZD421"_qs;
        QTest::newRow("folder") << QStringList{u"--printer"_qs, u"/srv/этикетки"_qs} << 0 << u"/srv/этикетки"_qs;
        QTest::newRow("none: default printer") << QStringList{} << 0 << QString();
        QTest::newRow("flag without value") << QStringList{u"--printer"_qs} << 2 << QString();
        QTest::newRow("not writable in CP1251") << QStringList{u"--printer"_qs, u"/srv/标签"_qs} << 1 << QString();
    }
    void initCommandWritesThePrinter()
    {
        QFETCH(QStringList, printerArguments);
        QFETCH(int, exitCode);
        QFETCH(QString, printer);
        QTemporaryDir parent;
        const QString startDir = parent.filePath(u"start"_qs);
        QProcess init;
        init.start(varmet(), QStringList{u"--init-db"_qs, startDir} + printerArguments);
        QVERIFY(init.waitForFinished(60000));
        QCOMPARE(init.exitCode(), exitCode);
        if (exitCode != 0) {
            // Refused before anything was made.
            QVERIFY(!QFileInfo::exists(startDir));
            return;
        }
        QCOMPARE(readOptionalIniValue(startDir, u"printer"_qs, u"<none>"_qs),
                 printer.isEmpty() ? u"<none>"_qs : printer);
    }

    // A start folder that already holds an installation (an INI file with
    // its server and printer, a template, a database copied from Windows
    // under another letter case) is refused whole: nothing is replaced.
    void initCommandKeepsAnInstallation_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::newRow("INI file of a station on a server") << u"Korvel.INI"_qs;
        QTest::newRow("INI file in lower case") << u"korvel.ini"_qs;
        QTest::newRow("installer's template") << u"Reports/sticker.fr3"_qs;
        QTest::newRow("database copied from Windows") << u"kv.gdb"_qs;
    }
    void initCommandKeepsAnInstallation()
    {
        QFETCH(QString, existing);
        QTemporaryDir startDir;
        const QString path = startDir.filePath(existing);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("installer's own\r\n");
        file.close();

        QProcess init;
        init.start(varmet(), QStringList{u"--init-db"_qs, startDir.path()});
        QVERIFY(init.waitForFinished(60000));
        QCOMPARE(init.exitCode(), 1);
        const QString refusal = QString::fromLocal8Bit(init.readAllStandardError());
        QVERIFY2(refusal.startsWith(u"Папка уже настроена, ничего не перезаписано"_qs) && refusal.contains(existing),
                 qPrintable(refusal));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("installer's own\r\n"));
        const QStringList made = QDir(startDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(made.size(), 1);
    }

    // A start folder named relative to the current directory, as an
    // installer types it in a shell: made there, and read there by the tools.
    void relativeStartFolder()
    {
        QTemporaryDir current;
        const QString program = QFileInfo(varmet()).absoluteFilePath();
        QProcess init;
        init.setWorkingDirectory(current.path());
        init.start(program, QStringList{u"--init-db"_qs, u"station"_qs});
        QVERIFY(init.waitForFinished(60000));
        QVERIFY2(init.exitCode() == 0, init.readAllStandardError().constData());
        QVERIFY(QFile::exists(current.filePath(u"station/KV.GDB"_qs)));

        QProcess report;
        report.setWorkingDirectory(current.path());
        report.start(program, QStringList{u"--report"_qs, u"--dir"_qs, u"station"_qs});
        QVERIFY(report.waitForFinished(60000));
        QVERIFY2(report.exitCode() == 0, report.readAllStandardError().constData());
    }

    // Qt's own options are Qt's; an unknown argument is named in one warning
    // line, and the station starts all the same.
    void unknownArgumentsStillStartTheStation()
    {
        PortlessFolder folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        QProcess station;
        startStation(station, folder,
                     {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-style"),
                      QStringLiteral("Fusion"), QStringLiteral("--fullscreen")});
        QVERIFY(station.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(lockOwner(folder), station.processId(), 30000);
        QCOMPARE(endStation(station), 0);
        const QStringList warnings =
            QString::fromUtf8(station.readAllStandardError()).split(u'\n').filter(QStringLiteral("ignored"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().endsWith(QStringLiteral(": --fullscreen")), qPrintable(warnings.first()));
    }

    // A second station in the folder refuses before it opens anything, names
    // the process that holds the folder, and leaves the first one running;
    // the lock of a station that crashed (or ended itself with Close) is gone
    // with its process and does not keep the next one out.
    void oneStationPerStartFolder()
    {
        PortlessFolder folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        QProcess first;
        startStation(first, folder);
        QVERIFY(first.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(lockOwner(folder), first.processId(), 30000);

        QProcess second;
        startStation(second, folder);
        QVERIFY(second.waitForStarted());
        // The refusal goes to stderr as well as into the box it waits in.
        QString refusal;
        QTRY_VERIFY_WITH_TIMEOUT((refusal += QString::fromUtf8(second.readAllStandardError()))
                                     .contains(QStringLiteral("уже работает станция")),
                                 30000);
        QVERIFY2(refusal.contains(QStringLiteral("(процесс %1, программа Varmet)").arg(first.processId())),
                 qPrintable(refusal));
        QVERIFY2(refusal.contains(folder.path(QStringLiteral("Varmet.lock"))), qPrintable(refusal));
        QCOMPARE(endStation(second), 1);
        // Nor does a headless import write the job under the running station.
        QProcess import;
        import.start(varmet(),
                     {u"--import"_qs, QDir(qEnvironmentVariable("VARMET_BINARY_DIR")).filePath(u"sample-job"_qs),
                      u"--dir"_qs, folder.dir()});
        QVERIFY(import.waitForFinished(60000));
        QCOMPARE(import.exitCode(), 4);
        const QString importRefusal = QString::fromUtf8(import.readAllStandardError());
        QVERIFY2(importRefusal.contains(u"работает станция"_qs), qPrintable(importRefusal));
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(lockOwner(folder), first.processId());

        first.kill();
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(lockOwner(folder), 0);
        QVERIFY(QFile::exists(folder.path(QStringLiteral("Varmet.lock"))));
        QProcess next;
        startStation(next, folder);
        QVERIFY(next.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(lockOwner(folder), next.processId(), 30000);
        QCOMPARE(endStation(next), 0);
    }
};

QTEST_GUILESS_MAIN(TestStationProcess)
#include "tst_station_process.moc"
