#include "dashboard/dashboard_server.h"
#include "dashboard/dashboard_source.h"
#include "database/cut_record.h"
#include "database/shift_report.h"
#include "database/station_database.h"
#include "database/station_presence.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

const QDate Day(2024, 1, 17);
const QString Password = u"office-never-sees-this"_qs;

struct Answer
{
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// One request over a socket of its own, as a browser or an attacker sends
// it; the server runs in this thread, so the wait keeps the event loop going.
Answer exchange(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QByteArray received;
    socket.write(request);
    // A timeout leaves the status 0, which no case expects.
    (void)QTest::qWaitFor(
        [&] {
            received += socket.readAll();
            const qsizetype end = received.indexOf("\r\n\r\n");
            if (end < 0)
                return socket.state() == QAbstractSocket::UnconnectedState;
            const QByteArray head = received.left(end).toLower();
            const qsizetype length = head.indexOf("content-length:");
            const int bodySize = length < 0 ? 0 : head.mid(length + 15).split('\r').first().trimmed().toInt();
            return received.size() >= end + 4 + bodySize;
        },
        10000);
    Answer answer;
    const qsizetype end = received.indexOf("\r\n\r\n");
    answer.head = received.left(end);
    answer.body = received.mid(end + 4);
    answer.status = received.split(' ').value(1).toInt();
    return answer;
}

QByteArray get(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: office\r\n\r\n";
}

struct ServedStation
{
    TempStation folder;
    StationDatabase database;
    RecordingMessages messages;
    std::unique_ptr<DashboardSource> source;
    std::unique_ptr<DashboardServer> server;
    quint16 port = 0;

    explicit ServedStation(const QString &databasePath = {})
    {
        if (!folder.isValid())
            qFatal("%s", qPrintable(folder.error()));
        database.connect(folder.databasePath(), QString());
        source = std::make_unique<DashboardSource>(
            DatabaseLocation{databasePath.isEmpty() ? folder.databasePath() : databasePath, false}, Password);
        server = std::make_unique<DashboardServer>(*source, messages, [] { return Day; });
        port = server->listen(QHostAddress::LocalHost, 0);
    }

    void cut(const QString &order, int num, double targetMm, QTime time)
    {
        writeCutEntry(database, {QDateTime(Day, time), u"Линия 1"_qs, order, num, targetMm, 0, PositionOutcome::Cut, 4,
                                 QString()});
    }
};

} // namespace

class DashboardHttpTest : public QObject
{
    Q_OBJECT
    // The station for the cases that change nothing in its database.
    std::unique_ptr<ServedStation> m_station;

private slots:
    void initTestCase() { m_station = std::make_unique<ServedStation>(); }

    // Only the page's own GET requests are answered; everything else gets its
    // status at once, and the connection of a refused request is closed.
    void requestsGetTheirStatus_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("page") << get("/") << 200;
        QTest::newRow("script") << get("/dashboard.js") << 200;
        QTest::newRow("data") << get("/data") << 200;
        QTest::newRow("csv") << get("/orders.csv?from=2024-01-01") << 200;
        QTest::newRow("unknown path") << get("/admin") << 404;
        QTest::newRow("resource path") << get("/page/index.html") << 404;
        QTest::newRow("climbing out") << get("/../../etc/passwd") << 404;
        QTest::newRow("post") << QByteArray("POST /data HTTP/1.1\r\nHost: office\r\nContent-Length: 0\r\n\r\n") << 405;
        QTest::newRow("delete") << QByteArray("DELETE / HTTP/1.1\r\nHost: office\r\n\r\n") << 405;
        QTest::newRow("bad date") << get("/data?from=yesterday") << 400;
        QTest::newRow("not http") << QByteArray("HELLO THERE\r\n\r\n") << 400;
        QTest::newRow("http 2 preface") << QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") << 400;
        QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nHost office\r\n\r\n") << 400;
        QTest::newRow("a body") << QByteArray("POST /data HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde") << 400;
        QTest::newRow("chunked") << QByteArray("GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n") << 400;
        QTest::newRow("oversized head") << "GET / HTTP/1.1\r\nX-Padding: " + QByteArray(20000, 'a') + "\r\n\r\n" << 400;
        QTest::newRow("head that never ends") << "GET /" + QByteArray(9000, 'a') << 400;
    }
    void requestsGetTheirStatus()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QVERIFY(m_station->port != 0);
        const Answer answer = exchange(m_station->port, request);
        QCOMPARE(answer.status, status);
        QCOMPARE(m_station->messages.errors, QStringList());
        if (status == 200) {
            QVERIFY(answer.head.contains("Content-Security-Policy: default-src 'self'"));
            QVERIFY(!answer.body.contains("http://") || request.contains("/dashboard.js"));
        }
    }

    // The page's numbers are the report's, read through HTTP from a real
    // station database; the card comes from the station's own row.
    void dataAgreesWithTheReport()
    {
        ServedStation station;
        station.cut(u"240117"_qs, 1, 2600, QTime(7, 5));
        station.cut(u"240117"_qs, 1, 2600, QTime(7, 8));
        station.cut(u"<script>alert(1)</script>"_qs, 2, 850, QTime(9, 30));
        writeStationPresence(
            station.database,
            {u"Линия 1"_qs, {}, u"240117"_qs, 2, 850, 1, 4, u"Порезано 1 из 4"_qs, u"answering"_qs, {}});
        const Answer answer = exchange(station.port, get("/data"));
        QCOMPARE(answer.status, 200);
        const QJsonObject data = QJsonDocument::fromJson(answer.body).object();
        const ShiftReport report =
            summariseCuts(readCutEntries(station.database, Day.startOfDay(), Day.addDays(1).startOfDay()));
        QCOMPARE(data[u"total"_qs][u"cut"_qs].toInt(), report.total.cut);
        QCOMPARE(data[u"line"_qs][u"pieces"_qs].toInt(), 2);
        QCOMPARE(data[u"hours"_qs].toArray()[9].toInt(), 1);
        QCOMPARE(data[u"cards"_qs].toArray().size(), 1);
        QCOMPARE(data[u"cards"_qs][0][u"silent"_qs].toBool(), false);
        // A handful of reads per refresh, however many rows: six, and one
        // more for each grouping that meets a longer name than before.
        QVERIFY2(data[u"queries"_qs].toInt() <= 8, answer.body.constData());
        QVERIFY(!answer.body.contains("<script>"));
        const Answer csv = exchange(station.port, get("/orders.csv"));
        QVERIFY(csv.head.contains("attachment; filename=\"orders-20240117-20240117.csv\""));
        QVERIFY(csv.body.contains("<script>alert(1)</script>"));
    }

    // Idle connections (a browser's keep-alive, or someone holding sockets
    // open) do not stop the page for anyone else.
    void idleConnectionsDoNotStopThePage()
    {
        ServedStation &station = *m_station;
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 200; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, station.port);
            // Half of them stop in the middle of a request.
            if (i % 2 == 0)
                idle.back()->write("GET /data HTTP/1.1\r\nHost: of");
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::all_of(idle.cbegin(), idle.cend(), [](const auto &socket) {
                    return socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() == 0;
                });
            },
            10000));
        QCOMPARE(exchange(station.port, get("/data")).status, 200);
        QCOMPARE(exchange(station.port, get("/")).status, 200);
    }

    // A database that cannot be opened shows one line, never the password;
    // once it is there, the next refresh shows the data by itself.
    void unreachableDatabaseShowsOneLineAndComesBack()
    {
        QTemporaryDir elsewhere;
        const QString later = elsewhere.filePath(u"KV.GDB"_qs);
        ServedStation station(later);
        QStringList logged;
        connect(station.server.get(), &DashboardServer::databaseStateChanged, this,
                [&logged](const QString &reason) { logged << reason; });

        const Answer down = exchange(station.port, get("/data"));
        QCOMPARE(down.status, 503);
        const QJsonObject error = QJsonDocument::fromJson(down.body).object();
        QCOMPARE(error[u"error"_qs].toString(), databaseUnreachableText());
        QCOMPARE(exchange(station.port, get("/data")).status, 503);

        station.database.disconnect();
        QVERIFY(QFile::copy(station.folder.databasePath(), later));
        QCOMPARE(exchange(station.port, get("/data")).status, 200);

        QCOMPARE(logged.size(), 2); // once down, once back
        QVERIFY(!logged.first().isEmpty());
        QVERIFY(logged.last().isEmpty());
        for (const QString &line : logged)
            QVERIFY(!line.contains(Password));
        QVERIFY(!down.body.contains(Password.toUtf8()));
    }
};

QTEST_GUILESS_MAIN(DashboardHttpTest)
#include "tst_dashboard_http.moc"
