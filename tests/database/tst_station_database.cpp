#include "core/station_error.h"
#include "database/cut_record.h"
#include "database/station_database.h"
#include "tests/support/database_faults.h"
#include "tests/support/firebird_server.h"
#include "tests/support/temp_station.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

const QDateTime CutTime = QDateTime(QDate(2024, 1, 17), QTime(7, 10, 5, 123));

CutEntry cut(int num)
{
    return {CutTime.addSecs(num), u"Станок 1"_qs, u"240117"_qs, num, 1000.5, 10005, PositionOutcome::Cut, 9, {}};
}

QList<int> cutNumbers(StationDatabase &database)
{
    QList<int> nums;
    for (const CutEntry &entry : readCutEntries(database, CutTime.addDays(-1), CutTime.addDays(1)))
        nums << entry.positionNum;
    return nums;
}

// A station database as its installer makes it: embedded in a start folder,
// or on a Firebird server of the test's own.
struct Place
{
    std::unique_ptr<TempStation> folder;
    std::unique_ptr<FirebirdServer> server;
    QTemporaryDir serverFolder;
    DatabaseLocation location;
    DatabaseLogin login;
    QString unavailable;

    explicit Place(bool onServer)
    {
        if (!onServer) {
            folder = std::make_unique<TempStation>();
            unavailable = folder->isValid() ? QString() : folder->error();
            location = {folder->databasePath(), false};
            return;
        }
        server = std::make_unique<FirebirdServer>();
        unavailable = server->error();
        if (!unavailable.isEmpty())
            return;
        location = {server->address(u"line.fdb"_qs), true};
        login = server->login();
        unavailable = server->initStation(serverFolder.path(), location.connectionName);
    }
};

// Runs work on a thread of its own, with a connection of its own made there.
void onAnotherThread(const std::function<void(StationDatabase &)> &work, QString &failure)
{
    std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
        try {
            StationDatabase own;
            work(own);
        } catch (const StationError &error) {
            failure = error.message();
        }
    }));
    thread->start();
    QVERIFY(thread->wait(60000));
}

} // namespace

class StationDatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    // A second connection on another thread, made there as a writer or an
    // import does it: its rows are its own transaction's, committed while
    // the station's connection holds a transaction open, and that
    // transaction's rollback does not take them. Embedded and on a server.
    void anotherThreadHasAConnectionOfItsOwn_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<bool>("following");
        QTest::newRow("embedded, following the station's") << false << true;
        QTest::newRow("embedded, opened by place and password") << false << false;
        QTest::newRow("server, following the station's") << true << true;
        QTest::newRow("server, opened by place and password") << true << false;
    }

    void anotherThreadHasAConnectionOfItsOwn()
    {
        QFETCH(bool, onServer);
        QFETCH(bool, following);
        const Place place(onServer);
        if (!place.unavailable.isEmpty())
            QSKIP(qPrintable(place.unavailable));
        StationDatabase station;
        station.connect(place.location, place.login);
        ensureCutRecordTables(station);

        const StationDatabase::Place stationPlace = station.place();
        {
            StationDatabase::Transaction import(station);
            writeCutEntry(station, cut(1));
            QString failure;
            onAnotherThread(
                [&](StationDatabase &own) {
                    if (following)
                        own.follow(stationPlace);
                    else
                        own.connect(place.location, place.login);
                    writeCutEntry(own, cut(2));
                    writeCutEntry(own, cut(3));
                },
                failure);
            QCOMPARE(failure, QString());
        }
        QCOMPARE(cutNumbers(station), QList<int>({2, 3}));
    }

    // A failed statement, or a commit the engine refused, leaves no
    // transaction open: the next statement of the same connection commits,
    // and nobody else waits for what the failed one changed.
    void aFailureLeavesNoTransactionOpen_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("setUp");
        QTest::newRow("statement refused before it ran") << u"INSERT INTO NO_SUCH_TABLE VALUES (1)"_qs << QStringList();
        QTest::newRow("statement refused for its values")
            << u"UPDATE VARIABLES SET KODS = '%1'"_qs.arg(QString(300, u'x')) << QStringList();
        QTest::newRow("commit refused") << QString() << commitGate(u"CUTS"_qs);
    }

    void aFailureLeavesNoTransactionOpen()
    {
        QFETCH(QString, failing);
        QFETCH(QStringList, setUp);
        const Place place(false);
        QVERIFY2(place.unavailable.isEmpty(), qPrintable(place.unavailable));
        StationDatabase station;
        station.connect(place.location, place.login);
        ensureCutRecordTables(station);
        for (const QString &statement : setUp)
            station.runStatement(statement);

        try {
            if (failing.isEmpty())
                writeCutEntry(station, cut(1));
            else
                station.runStatement(failing);
            QFAIL("the statement went through");
        } catch (const StationError &) {
        }
        StationDatabase other;
        other.connect(place.location, place.login);
        QCOMPARE(openTransactionsOfOthers(other), 0);

        if (!setUp.isEmpty())
            other.runStatement(u"UPDATE GATE SET SHUT = 0"_qs);
        writeCutEntry(station, cut(2));
        QCOMPARE(cutNumbers(other), QList<int>{2});
        QCOMPARE(openTransactionsOfOthers(other), 0);
    }
};

QTEST_GUILESS_MAIN(StationDatabaseTest)
#include "tst_station_database.moc"
