#include "core/event_log.h"
#include "database/access_roles.h"
#include "database/station_database.h"
#include "sample_job_window.h"
#include "tests/support/firebird_server.h"
#include "tests/support/recording_messages.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"

#include <QDir>
#include <QListWidget>
#include <QProcess>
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

        void start() { station = startWithSampleJob(folder.path(), messages, events); }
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
    void twoStationsCutOnOneServer()
    {
        FirebirdServer server;
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        ServerStation lines[2];
        for (int i = 0; i < 2; ++i) {
            ServerStation &line = lines[i];
            QVERIFY2(line.simulator.error().isEmpty(), qPrintable(line.simulator.error()));
            const QString initError = line.initOn(server, QStringLiteral("line%1.fdb").arg(i + 1));
            QVERIFY2(initError.isEmpty(), qPrintable(initError));
            QVERIFY(!QFile::exists(QDir(line.folder.path()).filePath(QStringLiteral("KV.GDB"))));
            const QString loginError = line.loginAs(server, QStringLiteral("LINE%1").arg(i + 1));
            QVERIFY2(loginError.isEmpty(), qPrintable(loginError));
            server.isql(line.database, QStringLiteral("update variables set var_str = '0' where kods = 'PRNE';\n"
                                                      "commit;"));
            line.start();
            QCOMPARE(line.messages.errors.join(u'\n'), QString());
            QVERIFY(line.station->database.isConnected());
            QVERIFY(importJob(*line.station));
            QCOMPARE(line.messages.errors, QStringList());
            QCOMPARE(line.list("orderList").count(), 4);
            // The simulated machine cuts by itself; the station advances on
            // its saw-out.
            QTRY_VERIFY_WITH_TIMEOUT(line.list("positionList").currentRow() >= 2, 60000);
            if (i == 0)
                QVERIFY(line.standStill());
        }

        // Read back through the server while both stations still run.
        for (const ServerStation &line : lines) {
            QCOMPARE(scalar(server, line.database, QStringLiteral("select count(*) from grorders;")),
                     QStringLiteral("4"));
            QCOMPARE(scalar(server, line.database,
                            QStringLiteral("select count(*) from coordinates c join grorders g on g.grordersid = "
                                           "c.grordersid where g.name = '240117';")),
                     QString::number(line.list("positionList").count()));
            QCOMPARE(
                scalar(server, line.database, QStringLiteral("select var_str from variables where kods = 'COMPORT';")),
                line.simulator.device());
            // The cut record: each position the machine cut once, in this
            // station's own database.
            const QString cutsSql = QStringLiteral("from cuts where order_name = '240117' and outcome = 'cut';");
            QVERIFY(scalar(server, line.database, QStringLiteral("select count(*) ") + cutsSql).toInt() >= 2);
            QCOMPARE(scalar(server, line.database,
                            QStringLiteral("select count(*) - count(distinct position_num) ") + cutsSql),
                     QStringLiteral("0"));
            // Its presence row for the office, written as its own user.
            QTRY_COMPARE_WITH_TIMEOUT(
                scalar(server, line.database,
                       QStringLiteral("select count(*) from stations where order_name = '240117';")),
                QStringLiteral("1"), 10000);
        }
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
