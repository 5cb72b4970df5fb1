#include "core/piece_code.h"
#include "dashboard/dashboard_server.h"
#include "dashboard/dashboard_source.h"
#include "database/broken_pieces.h"
#include "database/cut_record.h"
#include "database/shift_report.h"
#include "database/station_database.h"
#include "database/station_presence.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

const QDate Day(2024, 1, 17);
const QString Password = u"office-never-sees-this"_qs;
const QByteArray Token = "Zq8-token-of-the-office_41";

struct Answer
{
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// Reads one answer: its head and a body of its Content-Length, none for the
// answer to HEAD. The server runs in this thread, so the wait keeps the
// event loop going.
Answer readAnswer(QTcpSocket &socket, bool bodiless = false)
{
    QByteArray received;
    // A timeout leaves the status 0, which no case expects.
    (void)QTest::qWaitFor(
        [&] {
            received += socket.readAll();
            const qsizetype end = received.indexOf("\r\n\r\n");
            if (end < 0)
                return socket.state() == QAbstractSocket::UnconnectedState;
            const QByteArray head = received.left(end).toLower();
            const qsizetype length = head.indexOf("content-length:");
            const int bodySize =
                length < 0 || bodiless ? 0 : head.mid(length + 15).split('\r').first().trimmed().toInt();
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

// A connection from the given loopback address (all of 127.0.0.0/8 is this
// machine), so that one test can be several clients.
std::unique_ptr<QTcpSocket> connection(quint16 port, const QHostAddress &from = QHostAddress::LocalHost)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(from);
    socket->connectToHost(QHostAddress::LocalHost, port);
    return socket;
}

// One request over a socket of its own, as a browser or an attacker sends it.
Answer exchange(quint16 port, const QByteArray &request)
{
    const auto socket = connection(port);
    socket->write(request);
    return readAnswer(*socket, request.startsWith("HEAD "));
}

QByteArray get(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
}

// Every answer, refusals included, carries these.
bool hasPageHeaders(const QByteArray &head)
{
    return head.contains("\r\nContent-Security-Policy: default-src 'self'") &&
           head.contains("\r\nX-Content-Type-Options: nosniff") && head.contains("\r\nCache-Control: no-store") &&
           head.contains("\r\nReferrer-Policy: no-referrer");
}

// A piece of station "Линия 1", and an order name as hostile as a job file
// can make it.
const QString PieceStation = u"Линия 1"_qs;
const QString PieceSource = QString(64, u'a');
const QString HostileOrder = u"<script>alert(1)</script>"_qs;
// Codes made when asked: the code's own constants are set up at start like these.
QByteArray pieceOf(int position)
{
    return pieceCode({PieceStation, PieceSource, position, 1}).toLatin1();
}

struct ServedStation
{
    TempStation folder;
    StationDatabase database;
    RecordingMessages messages;
    std::unique_ptr<DashboardSource> source;
    std::unique_ptr<DashboardServer> server;
    quint16 port = 0;

    explicit ServedStation(const QString &databasePath = {}, PageAccess access = {}, ConnectionLimits limits = {})
    {
        if (!folder.isValid())
            qFatal("%s", qPrintable(folder.error()));
        database.connect(folder.databasePath(), QString());
        source = std::make_unique<DashboardSource>(
            DatabaseLocation{databasePath.isEmpty() ? folder.databasePath() : databasePath, false}, Password);
        server = std::make_unique<DashboardServer>(
            *source, messages, [] { return Day; }, std::move(access), limits);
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
    // One the installer gave a name of its own in the office's DNS.
    std::unique_ptr<ServedStation> m_hostNamed;
    // One that asks a token even of loopback clients, as it does of the office.
    std::unique_ptr<ServedStation> m_guarded;

private slots:
    void initTestCase()
    {
        m_station = std::make_unique<ServedStation>();
        m_hostNamed = std::make_unique<ServedStation>(QString(), PageAccess{{u"station-1.office.lan"_qs}, {}});
        m_guarded = std::make_unique<ServedStation>(QString(),
                                                    PageAccess{{}, Token, [](const QHostAddress &) { return false; }});
    }

    // Only the page's own GET requests are answered; everything else gets its
    // status at once, and the connection of a refused request is closed.
    void requestsGetTheirStatus_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("page") << get("/") << 200;
        QTest::newRow("head of the page") << QByteArray("HEAD / HTTP/1.1\r\nHost: localhost\r\n\r\n") << 200;
        QTest::newRow("head of an unknown path")
            << QByteArray("HEAD /admin HTTP/1.1\r\nHost: localhost\r\n\r\n") << 404;
        QTest::newRow("script") << get("/dashboard.js") << 200;
        QTest::newRow("data") << get("/data") << 200;
        QTest::newRow("csv") << get("/orders.csv?from=2024-01-01") << 200;
        QTest::newRow("unknown path") << get("/admin") << 404;
        QTest::newRow("resource path") << get("/page/index.html") << 404;
        QTest::newRow("climbing out") << get("/../../etc/passwd") << 404;
        QTest::newRow("post") << QByteArray("POST /data HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n\r\n")
                              << 405;
        QTest::newRow("delete") << QByteArray("DELETE / HTTP/1.1\r\nHost: localhost\r\n\r\n") << 405;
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
        QVERIFY2(hasPageHeaders(answer.head), answer.head.constData());
        if (status == 200)
            QVERIFY(!answer.body.contains("http://") || request.contains("/dashboard.js"));
        if (status == 405)
            QVERIFY2(answer.head.contains("\r\nAllow: GET, HEAD"), answer.head.constData());
    }

    // HEAD is GET without the body; a client that asks the connection closed
    // (or speaks HTTP/1.0 without keep-alive) has it closed after its answer,
    // and one that keeps it open can send the next request on it.
    void connectionsFollowWhatTheClientAsks_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("closed");
        QTest::newRow("keep-alive") << get("/") << false;
        QTest::newRow("close asked") << QByteArray("GET / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n")
                                     << true;
        QTest::newRow("close among other tokens")
            << QByteArray("GET / HTTP/1.1\r\nHost: localhost\r\nConnection: TE, Close\r\n\r\n") << true;
        QTest::newRow("http 1.0") << QByteArray("GET / HTTP/1.0\r\nHost: localhost\r\n\r\n") << true;
        QTest::newRow("head, close asked")
            << QByteArray("HEAD /dashboard.js HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n") << true;
    }
    void connectionsFollowWhatTheClientAsks()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, closed);
        const auto socket = connection(m_station->port);
        socket->write(request);
        const bool head = request.startsWith("HEAD ");
        const Answer answer = readAnswer(*socket, head);
        QCOMPARE(answer.status, 200);
        if (head) {
            QTest::qWait(100); // nothing may follow the head
            QCOMPARE(socket->readAll(), QByteArray());
            const Answer got = exchange(m_station->port, get("/dashboard.js"));
            QVERIFY2(QByteArray(answer.head + "\r\n")
                         .contains(QByteArray("\r\nContent-Length: " + QByteArray::number(got.body.size()) + "\r\n")),
                     answer.head.constData());
            QVERIFY(answer.head.contains("Content-Type: text/javascript"));
        }
        if (closed) {
            QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 5000);
        } else {
            socket->write(get("/dashboard.js"));
            QCOMPARE(readAnswer(*socket).status, 200);
            QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
        }
    }

    // The page answers only to its own names: a web page whose name was
    // rebound to this machine, or any other name, is refused, while the
    // page stays open to a client that names it rightly.
    void hostileHostsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<int>("status");
        const QByteArray port = QByteArray::number(m_hostNamed->port);
        QTest::newRow("localhost") << "Host: localhost:" + port << 200;
        QTest::newRow("localhost without port") << QByteArray("Host: localhost") << 200;
        QTest::newRow("upper case") << "Host: LocalHost:" + port << 200;
        QTest::newRow("loopback address") << "Host: 127.0.0.1:" + port << 200;
        QTest::newRow("ipv6 loopback") << "Host: [::1]:" + port << 200;
        QTest::newRow("ipv6 loopback in full") << QByteArray("Host: [0:0:0:0:0:0:0:1]") << 200;
        QTest::newRow("installer's name") << "Host: Station-1.office.lan:" + port << 200;
        QTest::newRow("other name") << "Host: office:" + port << 421;
        QTest::newRow("rebinding name") << "Host: 7f000001.rebind.attacker.example:" + port << 421;
        QTest::newRow("a name ending in ours") << "Host: evil-localhost:" + port << 421;
        QTest::newRow("our name as a subdomain") << QByteArray("Host: localhost.attacker.example") << 421;
        QTest::newRow("wrong port") << "Host: localhost:" + QByteArray::number(m_hostNamed->port ^ 1) << 421;
        QTest::newRow("port not a number") << QByteArray("Host: localhost:80a") << 421;
        QTest::newRow("user part") << QByteArray("Host: attacker.example@localhost") << 421;
        QTest::newRow("other address") << "Host: 192.0.2.7:" + port << 421;
        QTest::newRow("other ipv6 address") << "Host: [fe80::1]:" + port << 421;
        QTest::newRow("ipv6 without brackets") << QByteArray("Host: ::1") << 421;
        QTest::newRow("ipv6 bracket not closed") << "Host: [::1:" + port << 421;
        QTest::newRow("empty") << QByteArray("Host:") << 400;
        QTest::newRow("missing") << QByteArray() << 400;
        QTest::newRow("two of them") << QByteArray("Host: localhost\r\nHost: attacker.example") << 400;
    }
    void hostileHostsAreRefused()
    {
        QFETCH(QByteArray, host);
        QFETCH(int, status);
        ServedStation &station = *m_hostNamed;
        QByteArray request = "GET /data HTTP/1.1\r\n";
        if (!host.isEmpty())
            request += host + "\r\n";
        const Answer answer = exchange(station.port, request + "\r\n");
        QCOMPARE(answer.status, status);
        QVERIFY2(hasPageHeaders(answer.head), answer.head.constData());
        if (status != 200)
            QVERIFY2(!answer.body.contains("{"), answer.body.constData());
        QCOMPARE(exchange(station.port, get("/data")).status, 200);
    }

    // With a token set, a request from beyond loopback carries it: as a
    // bearer token, as the page's cookie, or once in the address, which
    // sets the cookie and leads on to the address without it. No answer
    // shows the token back except the cookie it was given for.
    void tokenGuardsThePage_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray host = "Host: localhost\r\n";
        QTest::newRow("none") << "GET /data HTTP/1.1\r\n" + host + "\r\n" << 401;
        QTest::newRow("bearer") << "GET /data HTTP/1.1\r\n" + host + "Authorization: Bearer " + Token + "\r\n\r\n"
                                << 200;
        QTest::newRow("bearer, other token")
            << "GET /data HTTP/1.1\r\n" + host + "Authorization: Bearer " + Token.left(Token.size() - 1) + "X\r\n\r\n"
            << 401;
        QTest::newRow("bearer, start of the token")
            << "GET /data HTTP/1.1\r\n" + host + "Authorization: Bearer " + Token.left(4) + "\r\n\r\n"
            << 401;
        QTest::newRow("basic scheme") << "GET /data HTTP/1.1\r\n" + host + "Authorization: Basic " + Token.toBase64() +
                                             "\r\n\r\n"
                                      << 401;
        QTest::newRow("cookie") << "GET /orders.csv HTTP/1.1\r\n" + host + "Cookie: theme=dark; varmet_token=" + Token +
                                       "\r\n\r\n"
                                << 200;
        QTest::newRow("cookie, other token")
            << "GET /data HTTP/1.1\r\n" + host + "Cookie: varmet_token=x" + Token + "\r\n\r\n"
            << 401;
        QTest::newRow("in the address") << "GET /?from=2024-01-01&token=" + Token + " HTTP/1.1\r\n" + host + "\r\n"
                                        << 303;
        QTest::newRow("in the address, other token") << "GET /?token=nope HTTP/1.1\r\n" + host + "\r\n" << 401;
        QTest::newRow("head without it") << "HEAD / HTTP/1.1\r\n" + host + "\r\n" << 401;
        QTest::newRow("piece view without it") << "GET /piece/" + pieceOf(3) + " HTTP/1.1\r\n" + host + "\r\n" << 401;
        // Through the gate: the guarded station's record has no such piece.
        QTest::newRow("piece view, bearer")
            << "GET /piece/" + pieceOf(3) + " HTTP/1.1\r\n" + host + "Authorization: Bearer " + Token + "\r\n\r\n"
            << 404;
    }
    void tokenGuardsThePage()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        const Answer answer = exchange(m_guarded->port, request);
        QCOMPARE(answer.status, status);
        QVERIFY2(hasPageHeaders(answer.head), answer.head.constData());
        if (status == 303) {
            QVERIFY2(answer.head.contains("\r\nLocation: /?from=2024-01-01\r\n"), answer.head.constData());
            QVERIFY2(answer.head.contains(QByteArray("\r\nSet-Cookie: varmet_token=" + Token + "; Path=/; ")),
                     answer.head.constData());
            QVERIFY(answer.head.contains("HttpOnly"));
            QVERIFY(answer.head.contains("SameSite=Strict"));
        } else {
            QVERIFY(!answer.head.contains(Token));
        }
        QVERIFY(!answer.body.contains(Token));
        QCOMPARE(m_guarded->messages.errors, QStringList());
        // A client on loopback needs no token where the installer left that so.
        QCOMPARE(exchange(m_hostNamed->port, get("/")).status, 200);
    }

    // Slow and excess connections take only their own share of the page:
    // a connection beyond its address's share is closed at once, one beyond
    // the total waits, and each must finish its request's head within the
    // deadline however slowly its bytes come. A client that behaves is
    // answered throughout.
    void slowAndExcessConnectionsAreBounded_data()
    {
        QTest::addColumn<int>("addresses");
        QTest::addColumn<int>("perAddress");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("byteEveryMs");
        QTest::addColumn<int>("headMs");
        QTest::addColumn<int>("staying");
        // Limits of the page under attack: 6 in all, 3 for each address.
        const QByteArray slowHead = "GET / HTTP/1.1\r\nHost: localhost\r\nX-Slow: " + QByteArray(60, 'a');
        QTest::newRow("excess from one address") << 1 << 8 << QByteArray() << 0 << 600000 << 3;
        QTest::newRow("more than the total") << 4 << 3 << QByteArray() << 0 << 500 << 0;
        QTest::newRow("idle") << 1 << 3 << QByteArray() << 0 << 500 << 0;
        QTest::newRow("half a head") << 2 << 2 << QByteArray("GET /data HTTP/1.1\r\nHost: lo") << 0 << 500 << 0;
        QTest::newRow("a byte at a time") << 2 << 2 << slowHead << 50 << 500 << 0;
    }
    void slowAndExcessConnectionsAreBounded()
    {
        QFETCH(int, addresses);
        QFETCH(int, perAddress);
        QFETCH(QByteArray, sent);
        QFETCH(int, byteEveryMs);
        QFETCH(int, headMs);
        QFETCH(int, staying);
        ConnectionLimits limits;
        limits.total = 6;
        limits.perAddress = 3;
        limits.headMs = headMs;
        ServedStation station({}, {}, limits);
        std::vector<std::unique_ptr<QTcpSocket>> hostile;
        for (int a = 0; a < addresses; ++a) {
            for (int i = 0; i < perAddress; ++i) {
                hostile.push_back(connection(station.port, QHostAddress(u"127.0.0.%1"_qs.arg(a + 2))));
                if (byteEveryMs == 0)
                    hostile.back()->write(sent);
            }
        }
        const auto open = [&] {
            return std::count_if(hostile.cbegin(), hostile.cend(), [](const auto &socket) {
                return socket->state() != QAbstractSocket::UnconnectedState;
            });
        };
        // Dribbled heads go on until they are cut off, or are complete
        // (which would be the fault).
        for (qsizetype at = 0; byteEveryMs > 0 && at < sent.size() && open() > 0; ++at) {
            for (const auto &socket : hostile) {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write(sent.mid(at, 1));
            }
            QTest::qWait(byteEveryMs);
            QVERIFY(station.server->connectionCount() <= limits.total);
        }
        QCOMPARE(exchange(station.port, get("/")).status, 200);
        QVERIFY(station.server->connectionCount() <= limits.total);
        QTRY_COMPARE_WITH_TIMEOUT(open(), staying, 8000);
        QVERIFY(station.server->connectionCount() <= limits.total);
        QCOMPARE(exchange(station.port, get("/data")).status, 200);
        QCOMPARE(station.messages.errors, QStringList());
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
            {u"Линия 1"_qs, {}, u"240117"_qs, 2, 850, 1, 4, u"Порезано 1 из 4"_qs, u"answering"_qs, {}, {}});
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
        // A handful of reads per refresh, however many rows: seven (the
        // breakage's one among them), and one more for each grouping that
        // meets a longer name than before.
        QVERIFY2(data[u"queries"_qs].toInt() <= 9, answer.body.constData());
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
            idle.push_back(connection(station.port, QHostAddress(u"127.0.0.2"_qs)));
            // Half of them stop in the middle of a request.
            if (i % 2 == 0)
                idle.back()->write("GET /data HTTP/1.1\r\nHost: of");
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Those beyond the address's share are closed at once.
                return std::all_of(idle.cbegin(), idle.cend(), [](const auto &socket) {
                    return socket->state() == QAbstractSocket::UnconnectedState ||
                           (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() == 0);
                });
            },
            10000));
        QCOMPARE(exchange(station.port, get("/data")).status, 200);
        QCOMPARE(exchange(station.port, get("/")).status, 200);
    }

    // Varmet --dashboard out of file descriptors (its limit lowered while it
    // runs, as a flood of connections meets systemd's limit) neither spins
    // on the connections it cannot take nor stops: once they end, the page
    // answers again.
    void outOfDescriptorsNeitherSpinsNorStops()
    {
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        QProcess page;
        page.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        page.start(builtExecutable(u"Varmet"_qs),
                   {u"--dashboard"_qs, u"--listen"_qs, u"127.0.0.1:%1"_qs.arg(port), u"--dir"_qs, folder.dir()});
        QVERIFY(page.waitForReadyRead(30000));
        QCOMPARE(exchange(port, get("/")).status, 200);
        const QString pid = QString::number(page.processId());
        const auto openDescriptors = [&] {
            return QDir(u"/proc/%1/fd"_qs.arg(pid))
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                .size();
        };
        // Room for four connections more than it holds now.
        const int limit = int(openDescriptors()) + 4;
        QCOMPARE(QProcess::execute(u"prlimit"_qs, {u"--pid"_qs, pid, u"--nofile=%1:"_qs.arg(limit)}), 0);
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        flood.reserve(24);
        for (int i = 0; i < 24; ++i)
            flood.push_back(connection(port, QHostAddress(u"127.0.0.%1"_qs.arg(2 + i / 8))));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::all_of(flood.cbegin(), flood.cend(), [](const auto &socket) {
                    return socket->state() == QAbstractSocket::ConnectedState;
                });
            },
            10000));
        QTRY_VERIFY_WITH_TIMEOUT(openDescriptors() >= limit - 1, 10000);
        // Processor time used while the connections wait: a loop retrying
        // the accept takes a whole core, a page at rest next to none.
        const auto cpuTicks = [&] {
            QFile stat(u"/proc/%1/stat"_qs.arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                return -1LL;
            const QList<QByteArray> fields = stat.readAll().split(')').last().split(' ');
            return fields.value(12).toLongLong() + fields.value(13).toLongLong(); // utime, stime
        };
        const long long before = cpuTicks();
        QTest::qWait(2000);
        const long long used = cpuTicks() - before;
        QVERIFY2(before >= 0 && used < sysconf(_SC_CLK_TCK), qPrintable(u"%1 ticks in 2 s"_qs.arg(used)));
        flood.clear();
        QCOMPARE(exchange(port, get("/")).status, 200);
        page.terminate();
        QVERIFY(page.waitForFinished(10000));
    }

    // The piece view answers a sticker's code with the piece, escaped
    // throughout; a code that finds nothing, and a text that is no code,
    // get a page that says so in Russian, the text shown as text. Every
    // answer passes the page's gate.
    void pieceViewAnswers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("known code") << get("/piece/" + pieceOf(3)) << 200 << HostileOrder.toHtmlEscaped();
        QTest::newRow("known code in lower case") << get("/piece/" + pieceOf(3).toLower()) << 200 << u"Трещина"_qs;
        QTest::newRow("head of a known code") << "HEAD /piece/" + pieceOf(3) + " HTTP/1.1\r\nHost: localhost\r\n\r\n"
                                              << 200 << QString();
        QTest::newRow("unknown code") << get("/piece/" + pieceOf(4)) << 404 << u"Штука с этим кодом не найдена"_qs;
        QTest::newRow("damaged code") << get("/piece/" + pieceOf(3).chopped(3) + "X-1") << 404
                                      << u"Это не код штуки этого завода"_qs;
        QTest::newRow("markup for a code")
            << get("/piece/%3Cimg%20src=x%20onerror=alert(1)%3E") << 404 << u"&lt;img src=x onerror=alert(1)&gt;"_qs;
        QTest::newRow("nothing after the path") << get("/piece/") << 404 << u"Нет такой страницы"_qs;
        QTest::newRow("another site's name")
            << "GET /piece/" + pieceOf(3) + " HTTP/1.1\r\nHost: attacker.example\r\n\r\n"
            << 421 << QString();
    }
    void pieceViewAnswers()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QString, shown);
        ServedStation station;
        writeCutEntry(station.database, {QDateTime(Day, QTime(8, 0)), PieceStation, HostileOrder, 3, 1200, 0,
                                         PositionOutcome::Cut, 4, PieceSource});
        writeStationPresence(station.database, {PieceStation, QString(), HostileOrder, 3, 1200, 1, 4, QString(),
                                                u"answering"_qs, QString(), PieceSource});
        BrokenPiece broken;
        broken.markedAt = QDateTime(Day, QTime(8, 5));
        broken.markedBy = PieceStation;
        broken.pieceCode = QString::fromLatin1(pieceOf(3));
        broken.station = PieceStation;
        broken.orderName = HostileOrder;
        broken.orderSource = PieceSource;
        broken.positionNum = 3;
        broken.targetMm = 1200;
        broken.reason = u"Трещина"_qs;
        QVERIFY(writeBrokenPiece(station.database, broken));

        const Answer answer = exchange(station.port, request);
        QCOMPARE(answer.status, status);
        QVERIFY2(hasPageHeaders(answer.head), answer.head.constData());
        QCOMPARE(station.messages.errors, QStringList());
        if (status == 421)
            return;
        QVERIFY2(answer.head.contains("\r\nContent-Type: text/"), answer.head.constData());
        const QString body = QString::fromUtf8(answer.body);
        QVERIFY2(body.contains(shown), qPrintable(body));
        for (const char *markup : {"<script", "<img"})
            QVERIFY2(!answer.body.contains(markup), answer.body.constData());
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
        const Answer pieceDown = exchange(station.port, get("/piece/" + pieceOf(3)));
        QCOMPARE(pieceDown.status, 503);
        QVERIFY(pieceDown.body.contains(databaseUnreachableText().toUtf8()));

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
