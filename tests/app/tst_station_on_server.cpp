#include "core/event_log.h"
#include "core/trace_log.h"
#include "database/access_roles.h"
#include "database/schema.h"
#include "database/station_database.h"
#include "jobs/job_import.h"
#include "sample_job_window.h"
#include "tests/support/firebird_server.h"
#include "tests/support/recording_messages.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Korvel.INI with one key's value replaced, as an installer edits (or mistypes) it.
bool setIniValue(const QString &startDir, const QByteArray &key, const QString &value)
{
    QFile ini(QDir(startDir).filePath(QStringLiteral("Korvel.INI")));
    if (!ini.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> lines = ini.readAll().split('\n');
    ini.close();
    for (QByteArray &line : lines) {
        if (line.startsWith(QByteArray(key + '=')))
            line = QByteArray(key + '=' + value.toLatin1() + '\r');
    }
    return ini.open(QIODevice::WriteOnly | QIODevice::Truncate) && ini.write(lines.join('\n')) > 0;
}

// The sample job with the date on its labels changed: the same order names
// and positions, labels of its own.
const QString SecondJobDate = QStringLiteral("18.02.2025");

QString secondJobFile(const QString &folder)
{
    const QDir sample = QFileInfo(sampleJobFile()).dir();
    if (!QDir().mkpath(folder))
        return {};
    // The position pictures too, as they are.
    for (const QString &name : sample.entryList(QDir::Files)) {
        QFile in(sample.filePath(name));
        QFile out(QDir(folder).filePath(name));
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return {};
        QByteArray bytes = in.readAll();
        if (name.endsWith(QStringLiteral(".txt")))
            bytes.replace("17.01.2024", SecondJobDate.toLatin1());
        out.write(bytes);
    }
    return QDir(folder).filePath(QStringLiteral("240117.txt"));
}

QString pdfText(const QString &path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    return text.waitForFinished(30000) ? QString::fromUtf8(text.readAllStandardOutput()) : QString();
}

} // namespace

// Stations whose databases live on a Firebird server of the test's own, each
// against its own simulated axis, and the office reading their records live
// through the server.
class TestStationOnServer : public QObject
{
    Q_OBJECT

    struct ServerStation
    {
        QTemporaryDir folder;
        // Saw out as long as on the machine: the cut comes while the stop's
        // sends still hold the poll, and a shorter pulse can end before the
        // next status report.
        SimulatorProcess simulator{{QStringLiteral("--auto"), QStringLiteral("--motion-scale"), QStringLiteral("50"),
                                    QStringLiteral("--material-delay"), QStringLiteral("50"),
                                    QStringLiteral("--cut-delay"), QStringLiteral("50"), QStringLiteral("--saw-out"),
                                    QStringLiteral("800")}};
        RecordingMessages messages;
        EventLog events;
        std::unique_ptr<Station> station;
        QString database;

        // The installer's way: the init command makes the database on the
        // server and writes database=, user= and password= into Korvel.INI.
        QString initOn(const FirebirdServer &server, const QString &fileName)
        {
            database = server.address(fileName);
            return server.initStation(folder.path(), database, {QStringLiteral("--comport"), simulator.device()});
        }
        // Then the station gets a user of its own, granted the station's role.
        QString loginAs(const FirebirdServer &server, const QString &user)
        {
            const QString password = user.toLower() + QStringLiteral("-pass");
            if (QString made = server.createUser(database, user, password, StationRole); !made.isEmpty())
                return made;
            return setIniValue(folder.path(), "user", user) && setIniValue(folder.path(), "password", password)
                       ? QString()
                       : QStringLiteral("Korvel.INI not rewritten");
        }

        void start(const QString &job = sampleJobFile())
        {
            station = startWithJob(folder.path(), messages, events, job);
        }
        QString stickers() const { return QDir(folder.path()).filePath(QStringLiteral("stickers")); }
        // Rows as the station's own connection reads them, one text per row.
        QStringList rows(const QString &sql) const
        {
            QStringList texts;
            for (const QSqlRecord &row : station->database.openQuery(sql)) {
                QStringList fields;
                for (int i = 0; i < row.count(); ++i)
                    fields << row.value(i).toString();
                texts << fields.join(u'|');
            }
            return texts;
        }
        const QListWidget &list(const char *name) const { return mainControl<QListWidget>(*station, name); }

        // Two stations in one test process share one event loop: the command
        // pauses of one run the other's ticks inside them, and the outer one
        // holds its poll until the inner ones end. Its machine stopped by the
        // emergency stop brings no new piece, so once the piece in hand is
        // done the station only polls and the other one cuts undisturbed.
        bool standStill()
        {
            simulator.input("estop 1");
            const Station &line = *station;
            return QTest::qWaitFor(
                [&line] {
                    const MachineStatus &status = line.reports.status();
                    return !status.emergencyStopClear() && !status.material() && !status.sawOut() &&
                           !line.workflow.session.piece() && !line.channel.sequenceRunning() &&
                           !line.workflow.sequencer.positionRunning();
                },
                10000);
        }
    };

    static QString scalar(const FirebirdServer &server, const QString &database, const QString &sql)
    {
        return server.isql(database, QStringLiteral("set heading off;\n") + sql).trimmed();
    }

private slots:
    // Two stations in one plant's database, each against its own simulator,
    // each with its own job of the same order names: one cuts, the other
    // imports its job and cuts, then the first cuts on. Every cut is in the
    // record once under its station, the first station's job and settings
    // are as before the other's import, and each station's stickers carry
    // its own labels.
    void twoStationsCutTheirOwnJobsInOnePlant()
    {
        FirebirdServer server;
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        QTemporaryDir work;
        const QString jobs[2] = {sampleJobFile(), secondJobFile(work.filePath(QStringLiteral("job-2")))};
        QVERIFY(!jobs[1].isEmpty());
        ServerStation lines[2];
        const QString plant = server.address(QStringLiteral("plant.fdb"));
        for (int i = 0; i < 2; ++i) {
            ServerStation &line = lines[i];
            QVERIFY2(line.simulator.error().isEmpty(), qPrintable(line.simulator.error()));
            line.database = plant;
            const QString initError = server.initStation(
                line.folder.path(), plant,
                {QStringLiteral("--comport"), line.simulator.device(), QStringLiteral("--station"),
                 QStringLiteral("Line %1").arg(i + 1), QStringLiteral("--printer"), line.stickers()});
            QVERIFY2(initError.isEmpty(), qPrintable(initError));
            QVERIFY(QDir().mkpath(line.stickers()));
            const QString loginError = line.loginAs(server, QStringLiteral("LINE%1").arg(i + 1));
            QVERIFY2(loginError.isEmpty(), qPrintable(loginError));
        }

        QStringList firstJob;
        QStringList firstSettings;
        for (int i = 0; i < 2; ++i) {
            ServerStation &line = lines[i];
            line.start(jobs[i]);
            QCOMPARE(line.messages.errors, QStringList());
            QVERIFY(line.station->database.isConnected());
            QVERIFY(importJob(*line.station));
            QCOMPARE(line.messages.errors, QStringList());
            QCOMPARE(line.list("orderList").count(), 4);
            // The simulated machine cuts by itself; the station advances on
            // its saw-out.
            QTRY_VERIFY_WITH_TIMEOUT(line.list("positionList").currentRow() >= 2, 60000);
            QVERIFY(line.standStill());
            if (i == 0) {
                firstJob = line.rows(QStringLiteral(
                    "select g.grordersid, g.name, c.coordinatesid, c.num, c.k1, s.stickersid, s.pole03, s.pole08 "
                    "from grorders g join coordinates c on c.grordersid = g.grordersid left join stickers s on "
                    "s.coordinatesid = c.coordinatesid order by 1, 3, 6"));
                firstSettings = line.rows(QStringLiteral("select kods, var_str from variables order by 1, 2"));
                QVERIFY(!firstJob.isEmpty());
            }
        }
        // The first station cuts on in the job it had.
        const int firstAt = lines[0].list("positionList").currentRow();
        // Released, its stop is sent to the position it stood at again, as
        // the operator would.
        lines[0].simulator.input("estop 0");
        lines[0].station->workflow.sequencer.goToPosition(firstAt);
        QTRY_VERIFY_WITH_TIMEOUT(lines[0].list("positionList").currentRow() >= firstAt + 2, 60000);
        QVERIFY(lines[0].standStill());
        QCOMPARE(lines[0].rows(QStringLiteral(
                     "select g.grordersid, g.name, c.coordinatesid, c.num, c.k1, s.stickersid, s.pole03, s.pole08 "
                     "from grorders g join coordinates c on c.grordersid = g.grordersid left join stickers s on "
                     "s.coordinatesid = c.coordinatesid order by 1, 3, 6")),
                 firstJob);
        QCOMPARE(lines[0].rows(QStringLiteral("select kods, var_str from variables order by 1, 2")), firstSettings);

        // Read back through the server, as the office does, while both run.
        QCOMPARE(scalar(server, plant, QStringLiteral("select count(*) from grorders;")), QStringLiteral("8"));
        QCOMPARE(scalar(server, plant,
                        QStringLiteral("select count(*) from (select station, order_name, position_num from cuts "
                                       "where outcome = 'cut' group by 1, 2, 3 having count(*) > 1);")),
                 QStringLiteral("0"));
        QCOMPARE(scalar(server, plant,
                        QStringLiteral("select count(*) from cuts where station not in ('Line 1', 'Line 2') or "
                                       "order_name <> '240117';")),
                 QStringLiteral("0"));
        for (int i = 0; i < 2; ++i) {
            ServerStation &line = lines[i];
            const QString station = QStringLiteral("'Line %1'").arg(i + 1);
            QVERIFY(
                scalar(server, plant,
                       QStringLiteral("select count(*) from cuts where outcome = 'cut' and station = %1;").arg(station))
                    .toInt() >= 2);
            QCOMPARE(
                scalar(server, plant,
                       QStringLiteral("select var_str from plant_variables where kods = 'COMPORT' and station = %1;")
                           .arg(station)),
                line.simulator.device());
            QTRY_COMPARE_WITH_TIMEOUT(
                scalar(server, plant,
                       QStringLiteral("select count(*) from stations where order_name = '240117' and station = %1;")
                           .arg(station)),
                QStringLiteral("1"), 10000);
            // Each station's stickers: its own labels, none failed.
            QCOMPARE(line.messages.errors.join(u'\n'), QString());
            QCOMPARE(line.station->failureNotice.text(), QString());
            const QStringList printed = QDir(line.stickers()).entryList({QStringLiteral("*.pdf")});
            QVERIFY(printed.size() >= 2);
            const QString text = pdfText(QDir(line.stickers()).filePath(printed.constLast()));
            QVERIFY2(text.contains(QStringLiteral("240117")), qPrintable(text));
            QCOMPARE(text.contains(SecondJobDate), i == 1);
        }
    }

    // The first start on a database that stations of the earlier version
    // shared: the station converts it, says so once and lists the stored
    // job as its own.
    void firstStartConvertsASharedDatabase()
    {
        FirebirdServer server;
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        ServerStation line;
        QVERIFY2(line.simulator.error().isEmpty(), qPrintable(line.simulator.error()));
        QCOMPARE(line.initOn(server, QStringLiteral("line.fdb")), QString());
        const QString shared = server.address(QStringLiteral("shared.fdb"));
        {
            StationDatabase::create({shared, true}, server.login());
            StationDatabase old;
            old.connect({shared, true}, server.login());
            createStationSchema(old);
            seedDemoSettings(old, line.simulator.device());
            old.runStatement(QStringLiteral("update variables set var_str = '0' where kods = 'PRNE'"));
            TraceLog trace;
            importJobFolder(old, trace, QFileInfo(sampleJobFile()).absolutePath());
        }
        QVERIFY(setIniValue(line.folder.path(), "database", shared));
        line.database = shared;

        line.start();
        QCOMPARE(line.messages.errors, QStringList());
        QCOMPARE(line.messages.messages.size(), 1);
        QVERIFY2(line.messages.messages.first().contains(QStringLiteral("переведена в вид базы завода")),
                 qPrintable(line.messages.messages.first()));
        QCOMPARE(line.list("orderList").count(), 4);
        QCOMPARE(
            scalar(server, shared, QStringLiteral("select count(*) from plant_grorders where station = 'Станок 1';")),
            QStringLiteral("4"));
    }

    // A plant a newer station has changed, and a name another station
    // reports from elsewhere: the station opens its window with one message,
    // keeps off the database and writes nothing there.
    void plantRefusesTheStation_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::newRow("newer plant") << QStringLiteral("update plant_version set version = version + 1;")
                                     << QStringLiteral("обновлена более новой версией станции");
        QTest::newRow("name taken elsewhere")
            << QStringLiteral("insert into stations (station, instance, reported_at) values ('Line', 'other-pc 1', "
                              "current_timestamp);")
            << QStringLiteral("уже работает с базой завода на компьютере other-pc");
    }
    void plantRefusesTheStation()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        FirebirdServer server;
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        ServerStation line;
        line.database = server.address(QStringLiteral("plant.fdb"));
        QCOMPARE(server.initStation(line.folder.path(), line.database,
                                    {QStringLiteral("--station"), QStringLiteral("Line")}),
                 QString());
        server.isql(line.database, script + QStringLiteral("\ncommit;"));
        const QString stationsBefore =
            scalar(server, line.database, QStringLiteral("select count(*), max(instance) from stations;"));

        line.start();
        QCOMPARE(line.messages.errors.size(), 1);
        QVERIFY2(line.messages.errors.first().contains(message), qPrintable(line.messages.errors.first()));
        QVERIFY(!line.station->database.isConnected());
        line.station.reset();
        QCOMPARE(scalar(server, line.database, QStringLiteral("select count(*), max(instance) from stations;")),
                 stationsBefore);
    }

    // A server that is down (a closed port: refused at once), a refused
    // password, a path the server does not have: the station opens its window
    // with one message that says in Russian what failed and what to do, names
    // the database and never the password, and the installer's folder stays
    // as it was.
    void badServerSettingsFailWithOneClearMessage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<QString>("cause");
        QTest::newRow("server down") << QStringLiteral("down") << QStringLiteral("сервер базы данных не отвечает")
                                     << QStringLiteral("Unable to complete network request");
        QTest::newRow("password refused") << QStringLiteral("password") << QStringLiteral("сервер отклонил пароль")
                                          << QStringLiteral("Your user name and password");
        QTest::newRow("no such database")
            << QStringLiteral("path") << QStringLiteral("на сервере нет файла по этому пути")
            << QStringLiteral("No such file or directory");
    }
    void badServerSettingsFailWithOneClearMessage()
    {
        QFETCH(QString, fault);
        QFETCH(QString, advice);
        QFETCH(QString, cause);
        FirebirdServer server;
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        ServerStation line;
        QVERIFY2(line.initOn(server, QStringLiteral("line.fdb")).isEmpty(), "init on the server failed");
        QString database = line.database;
        QString password = server.password();
        if (fault == QStringLiteral("down"))
            database = QStringLiteral("127.0.0.1/%1:/srv/KV.GDB").arg(server.port() == 1 ? 2 : 1);
        else if (fault == QStringLiteral("password"))
            password = QStringLiteral("wrong-secret");
        else
            database = server.address(QStringLiteral("missing.fdb"));
        const QString startDir = line.folder.path();
        QVERIFY(setIniValue(startDir, "database", database));
        QVERIFY(setIniValue(startDir, "password", password));
        const QMap<QString, QByteArray> filesBefore = folderContents(startDir);

        line.start();
        QCOMPARE(line.messages.errors.size(), 1);
        QCOMPARE(line.messages.total(), 1);
        const QString &message = line.messages.errors.first();
        QVERIFY2(message.startsWith(QStringLiteral("Не удалось открыть базу данных %1: %2").arg(database, advice)),
                 qPrintable(message));
        QVERIFY2(message.contains(cause), qPrintable(message));
        QVERIFY(!message.contains(password));
        QVERIFY(!line.station->database.isConnected());
        QCOMPARE(line.station->mainWindow.windowTitle(), QStringLiteral("Varmet"));
        line.station->show();
        QVERIFY(QTest::qWaitForWindowExposed(&line.station->mainWindow));
        line.station.reset();
        QCOMPARE(folderContents(startDir), filesBefore);
    }
};

QTEST_MAIN(TestStationOnServer)
#include "tst_station_on_server.moc"
