#include "core/start_folder.h"
#include "core/station_error.h"
#include "core/trace_log.h"
#include "database/cut_record.h"
#include "database/cut_record_writer.h"
#include "database/database_supervisor.h"
#include "database/station_database.h"
#include "jobs/job_import.h"
#include "tests/support/firebird_server.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// One moment shared by all test cuts, so their order when read back cannot come from differing
// times.
const QDateTime CutTime = QDateTime(QDate(2024, 1, 17), QTime(7, 10, 5, 123));

// The number goes into the position and both measures, so cut(2) carries 2, 1002.5 and 10007 and
// no two cuts are alike.
CutEntry cut(int num)
{
    return {CutTime, u"Станок 1"_qs,        u"240117"_qs, num, 1000.5 + num, 10005 + num, PositionOutcome::Cut,
            9,       u"9f86d081884c7d65"_qs};
}

// A station database on the test's own server, made as the installer makes
// it, and the station's connection to it with its supervisor on the virtual
// clock.
struct ServerStation
{
    // Members are built in this order and destroyed in reverse: the address needs the server, the
    // supervisor needs the database, and both are gone before the server and the clock are.
    VirtualClock clock;
    FirebirdServer server;
    QTemporaryDir folder;
    QString address = server.address(QStringLiteral("line.fdb"));
    StationDatabase database;
    DatabaseSupervisor supervisor{database};
    // Empty once the station is ready. Otherwise the constructor stopped early and the database
    // was never connected, so a test has to look here first.
    QString error;

    ServerStation()
    {
        if (!server.error().isEmpty()) {
            error = server.error();
            return;
        }
        error = server.initStation(folder.path(), address);
        if (!error.isEmpty())
            return;
        // As the station connects: naming itself to the plant's database.
        database.connect({address, true}, StartFolder(folder.path()).stationLogin());
        ensureCutRecordTables(database);
    }

    // The supervisor's next reconnect attempt.
    void retry() { clock.advance(DatabaseSupervisor::ReconnectEveryMs); }

    // The statement must bring its own semicolon for isql. With the heading off and the blanks
    // trimmed only the value is left, so a count of 4 compares as the text "4".
    QString scalar(const QString &sql) const
    {
        return server.isql(address, QStringLiteral("set heading off;\n") + sql).trimmed();
    }
};

} // namespace

// The station's connection to a database server that stops and starts again.
class TestDatabaseServerLoss : public QObject
{
    Q_OBJECT

private slots:
    // Lost once, told once, every statement refused at once meanwhile, the
    // connection made again by itself when the server answers; the cuts
    // booked meanwhile go in then, each once, in order. The loss is the
    // supervisor's whether the station's connection finds it or the cut
    // record's own.
    void lostConnectionComesBackByItself_data()
    {
        QTest::addColumn<bool>("stationFindsIt");
        QTest::newRow("found by the station's connection") << true;
        QTest::newRow("found by the cut record's connection") << false;
    }

    void lostConnectionComesBackByItself()
    {
        QFETCH(bool, stationFindsIt);
        ServerStation s;
        if (!s.error.isEmpty())
            QSKIP(qPrintable(s.error));
        CutRecordWriter writer(s.database, QDir(s.folder.path()).filePath(QStringLiteral("cut-journal.txt")));
        writer.holdWhileLost(s.supervisor);
        QSignalSpy lost(&s.supervisor, &DatabaseSupervisor::connectionLost);
        QSignalSpy back(&s.supervisor, &DatabaseSupervisor::back);
        QSignalSpy writeFailed(&writer, &CutRecordWriter::writeFailed);
        writer.book(cut(1));
        QTRY_COMPARE(writer.waitingCount(), 0);

        s.server.stop();
        if (stationFindsIt) {
            QVERIFY_THROWS_EXCEPTION(StationDatabase::ConnectionLost,
                                     s.database.openQuery(QStringLiteral("select count(*) from variables")));
            QVERIFY(s.supervisor.lost());
            QVERIFY_THROWS_EXCEPTION(StationDatabase::ConnectionLost,
                                     s.database.runStatement(QStringLiteral("delete from grorders")));
        }
        writer.book(cut(2));
        writer.book(cut(3));
        QTRY_VERIFY(s.supervisor.lost());
        s.retry();
        s.retry();
        QVERIFY(s.supervisor.lost());
        QTRY_COMPARE(lost.size(), 1);
        QVERIFY2(lost.first().first().toString().startsWith(QStringLiteral("Нет связи с сервером базы данных: ")),
                 qPrintable(lost.first().first().toString()));
        QCOMPARE(writer.waitingCount(), 2);
        QCOMPARE(writeFailed.size(), 0);

        QVERIFY2(s.server.start(), qPrintable(s.server.error()));
        s.retry();
        QCOMPARE(back.size(), 1);
        QVERIFY(!s.supervisor.lost());
        // Written on the record's thread, over its own connection made again.
        QTRY_COMPARE(writer.waitingCount(), 0);
        QCOMPARE(writeFailed.size(), 0);
        QList<int> recorded;
        for (const CutEntry &entry : readCutEntries(s.database, CutTime.addDays(-1), CutTime.addDays(1)))
            recorded << entry.positionNum;
        QCOMPARE(recorded, QList<int>({1, 2, 3}));
        s.retry();
        QCOMPARE(lost.size(), 1);
        QCOMPARE(back.size(), 1);
    }

    // Failures of a connection that still answers are the statement's own:
    // the connection stays open and nothing is held back.
    void failuresOfALiveConnectionAreNoLoss_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("syntax error") << QStringLiteral("selec 1 from rdb$database");
        QTest::newRow("no such table") << QStringLiteral("select * from no_such_table");
        QTest::newRow("value too long") << QStringLiteral("update variables set kods = '%1'").arg(QString(300, u'x'));
    }
    void failuresOfALiveConnectionAreNoLoss()
    {
        QFETCH(QString, sql);
        ServerStation s;
        if (!s.error.isEmpty())
            QSKIP(qPrintable(s.error));
        QSignalSpy lost(&s.supervisor, &DatabaseSupervisor::connectionLost);
        // Handlers are tried in order, so a lost connection is caught ahead of the general
        // StationError, which is the expected outcome here.
        try {
            s.database.runStatement(sql);
            QFAIL("the statement ran");
        } catch (const StationDatabase::ConnectionLost &error) {
            QFAIL(qPrintable(error.message()));
        } catch (const StationError &) {
        }
        s.clock.advance(0);
        QCOMPARE(lost.size(), 0);
        QVERIFY(!s.supervisor.lost());
        QVERIFY(s.database.isConnected());
        // A valid query on the same connection shows that the failed statement left it usable.
        QVERIFY(!s.database.openQuery(QStringLiteral("select kods from variables")).isEmpty());
    }

    // The server stopped while a new job goes in: the import rolls back
    // whole, the operator is told in Russian, and once the server is back
    // the job stored before is there, every row of it.
    void importCutShortKeepsTheStoredJob()
    {
        ServerStation s;
        if (!s.error.isEmpty())
            QSKIP(qPrintable(s.error));
        TraceLog trace;
        const QList<StoredOrder> before = importJobFolder(s.database, trace, sampleJobFolder()).orders;
        QCOMPARE(before.size(), 4);
        const QString positionsBefore = s.scalar(QStringLiteral("select count(*) from coordinates;"));
        const QString labelsBefore = s.scalar(QStringLiteral("select count(*) from stickers;"));

        QTemporaryDir newJob;
        QVERIFY(QFile::copy(QDir(sampleJobFolder()).filePath(QStringLiteral("240118.txt")),
                            QDir(newJob.path()).filePath(QStringLiteral("240118.txt"))));
        bool stopped = false;
        try {
            importJobFolder(s.database, trace, newJob.path(), [&](const ImportProgress &progress) {
                // Waiting for done > 0 means positions were already being written, so there is
                // something to roll back. The flag keeps later progress calls from stopping the
                // server again.
                if (progress.stage == ImportProgress::Stage::WritingPositions && progress.done > 0 && !stopped) {
                    stopped = true;
                    s.server.stop();
                }
            });
            QFAIL("the import went through");
        } catch (const StationError &error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Задание не загружено: ")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("Сохранённое задание не изменено")),
                     qPrintable(error.message()));
        }
        // Without this, an import that failed for another reason before the stop could pass as a
        // rollback.
        QVERIFY(stopped);
        QVERIFY(s.supervisor.lost());

        QVERIFY2(s.server.start(), qPrintable(s.server.error()));
        s.retry();
        QVERIFY(!s.supervisor.lost());
        QList<QString> names;
        for (const StoredOrder &order : readOrderList(s.database))
            names << order.name;
        QList<QString> namesBefore;
        for (const StoredOrder &order : before)
            namesBefore << order.name;
        QCOMPARE(names, namesBefore);
        QCOMPARE(s.scalar(QStringLiteral("select count(*) from coordinates;")), positionsBefore);
        QCOMPARE(s.scalar(QStringLiteral("select count(*) from stickers;")), labelsBefore);
    }

    // Two stations of one plant: the server goes while one imports and the
    // other cuts. The import leaves its station's stored job as it was; the
    // other's cuts wait and all go into the record once the server is back,
    // and its job is untouched.
    void serverGoneDuringOneStationsImportWhileAnotherCuts()
    {
        ServerStation s;
        if (!s.error.isEmpty())
            QSKIP(qPrintable(s.error));
        QTemporaryDir otherFolder;
        QCOMPARE(s.server.initStation(otherFolder.path(), s.address, {u"--station"_qs, u"Станок 2"_qs}), QString());
        StationDatabase other;
        DatabaseSupervisor otherSupervisor{other};
        other.connect({s.address, true}, StartFolder(otherFolder.path()).stationLogin());
        CutRecordWriter writer(other, QDir(otherFolder.path()).filePath(QStringLiteral("cut-journal.txt")));
        writer.holdWhileLost(otherSupervisor);
        TraceLog trace;
        importJobFolder(s.database, trace, sampleJobFolder());
        importJobFolder(other, trace, sampleJobFolder());
        const auto ids = [](StationDatabase &database) {
            QList<int> ids;
            for (const StoredOrder &order : readOrderList(database))
                ids << order.id;
            return ids;
        };
        const QList<int> before = ids(s.database);
        const QList<int> otherBefore = ids(other);
        const auto otherCut = [](int num) {
            CutEntry entry = cut(num);
            entry.station = u"Станок 2"_qs;
            return entry;
        };
        writer.book(otherCut(1));
        QTRY_COMPARE(writer.waitingCount(), 0);

        QTemporaryDir newJob;
        QVERIFY(QFile::copy(QDir(sampleJobFolder()).filePath(QStringLiteral("240118.txt")),
                            QDir(newJob.path()).filePath(QStringLiteral("240118.txt"))));
        bool stopped = false;
        QVERIFY_THROWS_EXCEPTION(
            StationError, importJobFolder(s.database, trace, newJob.path(), [&](const ImportProgress &progress) {
                if (progress.stage == ImportProgress::Stage::WritingPositions && progress.done > 0 && !stopped) {
                    stopped = true;
                    s.server.stop();
                    writer.book(otherCut(2));
                    writer.book(otherCut(3));
                }
            }));
        QVERIFY(stopped);
        QTRY_VERIFY(otherSupervisor.lost());

        QVERIFY2(s.server.start(), qPrintable(s.server.error()));
        s.retry();
        QVERIFY(!s.supervisor.lost());
        QVERIFY(!otherSupervisor.lost());
        QTRY_COMPARE(writer.waitingCount(), 0);
        QList<int> recorded;
        for (const CutEntry &entry : readCutEntries(other, CutTime.addDays(-1), CutTime.addDays(1))) {
            QCOMPARE(entry.station, u"Станок 2"_qs);
            recorded << entry.positionNum;
        }
        QCOMPARE(recorded, QList<int>({1, 2, 3}));
        QCOMPARE(ids(s.database), before);
        QCOMPARE(ids(other), otherBefore);
    }
};

QTEST_MAIN(TestDatabaseServerLoss)
#include "tst_database_server_loss.moc"
