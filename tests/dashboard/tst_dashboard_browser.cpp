#include "core/piece_code.h"
#include "database/broken_pieces.h"
#include "database/station_database.h"
#include "tests/support/firebird_server.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <memory>

// The office's page in a real browser (Debian's chromium, driven by
// chromium-driver through selenium in tests/dashboard/dashboard_browser.py)
// against two stations, each in its own process cutting against its own
// simulator, sharing one database on a Firebird server of the test's own, and
// a third that has loaded its order and stands.
namespace {

// A station name and an order name as hostile as a job file or an INI file
// can make them.
const QString HostileStation = u"\"><img src=x onerror=alert(1)>"_qs;
const QString HostileOrder = u"<script>alert(1)</script>"_qs;
// A reason for breakage as an installer's list may spell it.
const QString HostileReason = u"<img src=x onerror=alert(2)> Скол"_qs;

// A job of one order of many positions, so that the station is still cutting
// when the browser looks: lines as the optimiser writes them (length;width).
QString writeJob(const QString &folder, const QByteArray &order)
{
    QDir().mkpath(folder);
    QByteArray text = order + ";6000;3210;1;4M1;Line test\r\n";
    for (int num = 1; num <= 80; ++num) {
        const int length = 400 + (num * 37) % 1800;
        const int width = 300 + (num * 53) % 600;
        text += QByteArray("1;X") + QByteArray::number(length) + ';' + QByteArray::number(width) + ";1;0;" +
                QByteArray::number(num) + "*A" + QByteArray::number(num % 10) + '#' + QByteArray::number(length) + ';' +
                QByteArray::number(width) + ';' + order + ';' + QByteArray::number(num) +
                ";Line test;cut;4M1;01.01.2025;none;;;\r\n";
    }
    QString path = QDir(folder).filePath(QString::fromLatin1(order + ".txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

// Gives the station in startDir another name (the INI's "arm" line).
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// What a station last sent its simulator, a run of polls as one entry with
// its length: where a station stopped cutting, the log shows which command it
// never sent.
void printLastCommands(const SimulatorProcess &simulator)
{
    QStringList entries;
    int polls = 0;
    const auto closePolls = [&] {
        if (polls > 0)
            entries << u"GET_ALL x%1"_qs.arg(polls);
        polls = 0;
    };
    for (const SimulatorProcess::LoggedCommand &command : simulator.loggedCommands()) {
        if (command.text == u"GET_ALL"_qs) {
            ++polls;
            continue;
        }
        closePolls();
        entries << u"%1 (+%2 ms)"_qs.arg(command.text).arg(qRound(command.gapMs));
    }
    closePolls();
    QTextStream(stderr) << "last commands to " << simulator.device() << ": "
                        << entries.mid(entries.size() - 40).join(u", ") << Qt::endl;
}

// A simulator in its automatic cycle: the station cuts by itself.
const QStringList AutoCycle = {u"--auto"_qs, u"--motion-scale"_qs, u"50"_qs, u"--material-delay"_qs,
                               u"50"_qs,     u"--cut-delay"_qs,    u"50"_qs, u"--saw-out"_qs,
                               u"800"_qs};

struct LineStation
{
    // Without the automatic cycle no material ever comes: the station stands.
    explicit LineStation(const QStringList &simulatorArguments = AutoCycle) : simulator(simulatorArguments) {}
    QTemporaryDir folder;
    SimulatorProcess simulator;
    QProcess process;

    void start(const QString &job)
    {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder.path());
        process.start(QStringLiteral(LINE_STATION), {folder.path(), job});
    }
    ~LineStation()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

} // namespace

class DashboardBrowserTest : public QObject
{
    Q_OBJECT

    static QString scalar(const FirebirdServer &server, const QString &database, const QString &sql)
    {
        return server.isql(database, u"set heading off;\n"_qs + sql).trimmed();
    }

private slots:
    void officeSeesBothStations()
    {
        FirebirdServer server;
        QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
        QTemporaryDir work;
        // Each station its own order: the second one's import replaces the
        // stored job, the first one goes on with the order it has loaded.
        const QString jobs[3] = {writeJob(work.filePath(u"jobs-1"_qs), "250101"),
                                 writeJob(work.filePath(u"jobs-2"_qs), "250102"),
                                 writeJob(work.filePath(u"jobs-3"_qs), "250103")};
        QVERIFY(!jobs[0].isEmpty() && !jobs[1].isEmpty() && !jobs[2].isEmpty());

        LineStation lines[2];
        LineStation standing(QStringList{});
        for (const LineStation *line : {&lines[0], &lines[1], &standing})
            QVERIFY2(line->simulator.error().isEmpty(), qPrintable(line->simulator.error()));
        // The installer's way: each station joins the plant's database under
        // its own name.
        const QString database = server.address(u"line.fdb"_qs);
        const std::pair<LineStation *, QString> stations[3] = {
            {&lines[0], u"Line"_qs}, {&lines[1], HostileStation}, {&standing, u"Idle"_qs}};
        for (const auto &[line, name] : stations) {
            const QString initError = server.initStation(
                line->folder.path(), database, {u"--comport"_qs, line->simulator.device(), u"--station"_qs, name});
            QVERIFY2(initError.isEmpty(), qPrintable(initError));
        }
        server.isql(database, u"update variables set var_str = '0' where kods = 'PRNE';\ncommit;"_qs);

        // The second starts once the first has its order loaded.
        lines[0].start(jobs[0]);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return scalar(server, database,
                              u"select count(*) from stations where order_name = '250101' and position_num > 0;"_qs) ==
                       u"1"_qs;
            },
            60000));
        lines[1].start(jobs[1]);
        QVERIFY(QTest::qWaitFor(
            [&] { return scalar(server, database, u"select count(*) from stations;"_qs) == u"2"_qs; }, 60000));
        // A third station loads its order and stands: its one cut was ten
        // minutes ago, the page's idle threshold is a minute. Its import
        // replaces the stored job once the second has its order loaded.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return scalar(server, database,
                              u"select count(*) from stations where order_name = '250102' and position_num > 0;"_qs) ==
                       u"1"_qs;
            },
            60000));
        standing.start(jobs[2]);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return scalar(server, database,
                              u"select count(*) from stations where station = 'Idle' and order_name = '250103';"_qs) ==
                       u"1"_qs;
            },
            60000));
        server.isql(database, u"insert into cuts (cut_time, station, order_name, position_num, target_mm, "
                              u"axis_tenths, outcome, order_positions) values (dateadd(-10 minute to "
                              u"current_timestamp), 'Idle', '250103', 1, 437, 0, 'cut', 80);\ncommit;"_qs);
        // A cut of yesterday: the page of today and the report over its days
        // leave it out (the test once ran just after midnight, when the
        // standing station's cut of ten minutes ago was yesterday's).
        server.isql(database, u"insert into cuts (cut_time, station, order_name, position_num, target_mm, "
                              u"axis_tenths, outcome, order_positions) values (dateadd(-1 day to "
                              u"current_timestamp), 'Idle', '250103', 2, 437, 0, 'cut', 80);\ncommit;"_qs);
        // An order name as a job file may carry it, in the shared record.
        server.isql(database, u"insert into cuts (cut_time, station, order_name, position_num, target_mm, "
                              u"axis_tenths, outcome, order_positions) values (current_timestamp, 'Line', '%1', "
                              u"1, 1000, 0, 'cut', 1);\ncommit;"_qs.arg(HostileOrder));

        // A piece the first station cut, booked broken as a station books it:
        // its code is what the sticker's QR code carries.
        QStringList cutPiece;
        QVERIFY(QTest::qWaitFor(
            [&] {
                cutPiece = scalar(server, database,
                                  u"select first 1 order_source, position_num, target_mm from cuts where station = "
                                  u"'Line' and outcome = 'cut' and order_source is not null order by cutsid;"_qs)
                               .split(u' ', Qt::SkipEmptyParts);
                return cutPiece.size() == 3;
            },
            60000));
        QCOMPARE(cutPiece.size(), 3);
        const PieceIdentity identity{u"Line"_qs, cutPiece[0], cutPiece[1].toInt(), 1};
        {
            StationDatabase booking;
            booking.connect(DatabaseLocation{database, true}, server.login());
            BrokenPiece broken;
            broken.markedAt = QDateTime::currentDateTime();
            broken.markedBy = u"Idle"_qs;
            broken.pieceCode = pieceCode(identity);
            broken.station = identity.station;
            broken.orderName = u"250101"_qs;
            broken.orderSource = identity.orderSource;
            broken.positionNum = identity.position;
            broken.targetMm = cutPiece[2].toDouble();
            broken.reason = HostileReason;
            QVERIFY(writeBrokenPiece(booking, broken));
        }

        const quint16 port = freePort();
        QProcess dashboard;
        dashboard.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment pageEnvironment = QProcessEnvironment::systemEnvironment();
        pageEnvironment.insert(u"VARMET_DASHBOARD_IDLE_MINUTES"_qs, u"1"_qs);
        dashboard.setProcessEnvironment(pageEnvironment);
        dashboard.start(builtExecutable(u"Varmet"_qs), {u"--dashboard"_qs, u"--listen"_qs, u"127.0.0.1:%1"_qs.arg(port),
                                                        u"--dir"_qs, lines[0].folder.path()});
        QVERIFY(dashboard.waitForStarted());

        QProcess browser;
        browser.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString screenshot = qEnvironmentVariable("VARMET_DASHBOARD_SCREENSHOT");
        // Debian's python, which has Debian's selenium.
        browser.start(u"/usr/bin/python3"_qs, {QFINDTESTDATA("dashboard_browser.py"),
                                               u"--url"_qs,
                                               u"http://127.0.0.1:%1/"_qs.arg(port),
                                               u"--varmet"_qs,
                                               builtExecutable(u"Varmet"_qs),
                                               u"--dir"_qs,
                                               lines[0].folder.path(),
                                               u"--stations"_qs,
                                               QString::number(lines[0].process.processId()),
                                               QString::number(lines[1].process.processId()),
                                               u"--hostile-station"_qs,
                                               HostileStation,
                                               u"--hostile-order"_qs,
                                               HostileOrder,
                                               u"--idle-station"_qs,
                                               u"Idle"_qs,
                                               u"--piece"_qs,
                                               pieceCode(identity),
                                               u"--piece-position"_qs,
                                               QString::number(identity.position),
                                               u"--reason"_qs,
                                               HostileReason,
                                               u"--screenshot"_qs,
                                               screenshot});
        QVERIFY(QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, 400000));
        // Ends on a request, as systemd stops it.
        dashboard.terminate();
        QVERIFY(dashboard.waitForFinished(10000));
        if (browser.exitCode() != 0) {
            for (const LineStation &line : lines)
                printLastCommands(line.simulator);
        }
        QCOMPARE(browser.exitStatus(), QProcess::NormalExit);
        QCOMPARE(browser.exitCode(), 0);
    }
};

// Skipped (77) only where Debian's chromium or its driver is not installed;
// CI installs both.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (QStandardPaths::findExecutable(u"chromium"_qs).isEmpty() ||
        QStandardPaths::findExecutable(u"chromedriver"_qs).isEmpty()) {
        QTextStream(stdout) << "chromium or chromium-driver is not installed: skipped" << Qt::endl;
        return 77;
    }
    DashboardBrowserTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dashboard_browser.moc"
