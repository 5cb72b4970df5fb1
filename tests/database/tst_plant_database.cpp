#include "core/start_folder.h"
#include "core/station_error.h"
#include "core/station_settings.h"
#include "core/trace_log.h"
#include "database/access_roles.h"
#include "database/cut_record.h"
#include "database/plant_schema.h"
#include "database/schema.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "database/station_presence.h"
#include "jobs/job_import.h"
#include "tests/support/firebird_server.h"
#include "tests/support/temp_station.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString StationA = u"Станок 1"_qs;
const QString StationB = u"Станок 2"_qs;

// A job folder of its own: order names the sample job has too, and enough
// positions with labels that two imports at once overlap.
QString writeBigJob(const QString &folder, int positions)
{
    QDir().mkpath(folder);
    for (const char *order : {"240117", "240118"}) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(order) + u".txt"_qs));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        QByteArray text = "2800;2070;16;white\r\n";
        for (int i = 1; i <= positions; ++i) {
            text += "1;X" + QByteArray::number(100 + i) + ";1;0;0;0#" + order + ";" + QByteArray::number(i) +
                    ";a;b;c;d;e;f;g;h;i;j\r\n";
        }
        file.write(text);
    }
    return folder;
}

DatabaseLogin loginOf(const FirebirdServer &server, const QString &station, const QString &instance = u"here 1"_qs)
{
    DatabaseLogin login = server.login();
    login.station = station;
    login.stationInstance = station.isEmpty() ? QString() : instance;
    return login;
}

// One station's view of its job: every position with its labels, by order
// name, as the sticker report and the sequencer read them.
QStringList jobRows(StationDatabase &database)
{
    QStringList rows;
    const QList<QSqlRecord> records = database.openQuery(
        u"select g.grordersid, g.name, c.coordinatesid, c.num, c.k1, s.pole01, s.pole02 from grorders g "
        "join coordinates c on c.grordersid = g.grordersid left join stickers s on s.coordinatesid = c.coordinatesid "
        "order by g.grordersid, c.num, s.stickersid"_qs);
    for (const QSqlRecord &row : records) {
        QStringList fields;
        for (int i = 0; i < row.count(); ++i)
            fields << row.value(i).toString();
        rows << fields.join(u'|');
    }
    return rows;
}

QString scalar(StationDatabase &database, const QString &sql, const QVariantList &values = {})
{
    const QList<QSqlRecord> rows = database.openQuery(sql, values);
    return rows.isEmpty() ? QString() : rows.first().value(0).toString();
}

CutEntry cutAt(const QString &station, int num)
{
    return {QDateTime::currentDateTime().addMSecs(num),
            station,
            u"240117"_qs,
            num,
            1000.0 + num,
            10000,
            PositionOutcome::Cut,
            9,
            {}};
}

// A database on the test's server as stations of the earlier version left
// it: a single station's schema shared by two stations, both with cuts and
// presence rows, the job imported by one of them and one set of settings.
struct OldSharedDatabase
{
    FirebirdServer server;
    QString address = server.address(u"shared.fdb"_qs);
    QString failure = server.error();

    OldSharedDatabase()
    {
        if (!failure.isEmpty())
            return;
        try {
            StationDatabase::create({address, true}, server.login());
            StationDatabase old;
            old.connect({address, true}, server.login());
            createStationSchema(old);
            seedDemoSettings(old, u"/dev/ttyS7"_qs);
            TraceLog trace;
            importJobFolder(old, trace, sampleJobFolder());
            for (const QString &station : {StationA, StationB}) {
                StationPresence presence;
                presence.station = station;
                writeStationPresence(old, presence);
                for (int num = 1; num <= 3; ++num)
                    writeCutEntry(old, cutAt(station, num));
            }
        } catch (const StationError &error) {
            failure = error.message();
        }
    }
    DatabaseLocation location() const { return {address, true}; }
};

} // namespace

// A plant's database: one database on a server for several stations, each
// with its own job, settings and cuts; made by the init command, upgraded from
// the shared database of stations of the earlier version.
class TestPlantDatabase : public QObject
{
    Q_OBJECT

private slots:
    // The first station of the new version to start converts the shared
    // database: every cut stays with its number and the numbers go on, the
    // stored job is its own, and every station keeps the settings they
    // shared; a station new to the plant gets them too, and is told to
    // check its port.
    void sharedDatabaseBecomesThePlants()
    {
        OldSharedDatabase old;
        if (!old.server.error().isEmpty())
            QSKIP(qPrintable(old.server.error()));
        QVERIFY2(old.failure.isEmpty(), qPrintable(old.failure));
        StationDatabase office;
        office.connect(old.location(), old.server.login(), StationDatabase::Access::Office);
        const QString cutIds = u"select list(cutsid, ',') from (select cutsid from cuts order by cutsid)"_qs;
        const QString idsBefore = scalar(office, cutIds);
        const QString jobBefore = storedJobFilePath(office);
        office.disconnect();

        StationDatabase second;
        second.connect(old.location(), loginOf(old.server, StationB));
        const QString notice = enterPlant(second);
        QVERIFY2(notice.contains(u"переведена в вид базы завода"_qs), qPrintable(notice));
        QCOMPARE(plantVersion(second), PlantSchemaVersion);
        QCOMPARE(readOrderList(second).size(), 4);
        QCOMPARE(storedJobFilePath(second), jobBefore);

        StationDatabase first;
        first.connect(old.location(), loginOf(old.server, StationA));
        QCOMPARE(enterPlant(first), QString());
        QCOMPARE(readOrderList(first).size(), 0);
        QCOMPARE(storedJobFilePath(first), QString());
        StationSettings settings;
        loadStationSettings(first, settings);
        QCOMPARE(settings.portName, u"/dev/ttyS7"_qs);
        QCOMPARE(cutPositionsOf(first, u"240117"_qs, {}).size(), 3);

        office.connect(old.location(), old.server.login(), StationDatabase::Access::Office);
        QCOMPARE(scalar(office, cutIds), idsBefore);
        writeCutEntry(first, cutAt(StationA, 4));
        QCOMPARE(scalar(office, u"select max(cutsid) from cuts"_qs), QString::number(idsBefore.split(u',').size() + 1));
        QCOMPARE(scalar(office, u"select count(*) from cuts where station = ?"_qs, {StationA}), u"4"_qs);

        StationDatabase third;
        third.connect(old.location(), loginOf(old.server, u"Станок 3"_qs));
        const QString copied = enterPlant(third);
        QVERIFY2(copied.contains(u"COMPORT"_qs), qPrintable(copied));
        StationSettings thirdSettings;
        loadStationSettings(third, thirdSettings);
        QCOMPARE(thirdSettings.portName, u"/dev/ttyS7"_qs);
        QCOMPARE(enterPlant(third), QString());
    }

    // A station joining a shared database of the earlier version converts
    // it: the stored job stays with the station that used it last, the new
    // station starts without a job, with settings of its own.
    void joiningASharedDatabaseConvertsIt()
    {
        OldSharedDatabase old;
        if (!old.server.error().isEmpty())
            QSKIP(qPrintable(old.server.error()));
        QVERIFY2(old.failure.isEmpty(), qPrintable(old.failure));
        old.server.isql(old.address, u"update stations set reported_at = dateadd(1 minute to reported_at) where "
                                     "station starting with 'Станок 2';\ncommit;"_qs);
        QTemporaryDir folders;
        const QString third = u"Станок 3"_qs;
        QCOMPARE(old.server.initStation(folders.filePath(u"3"_qs), old.address,
                                        {u"--station"_qs, third, u"--comport"_qs, u"/dev/ttyUSB3"_qs}),
                 QString());
        for (const auto &[station, orders] : {std::pair{StationA, 0}, std::pair{StationB, 4}, std::pair{third, 0}}) {
            StationDatabase database;
            database.connect(old.location(), loginOf(old.server, station));
            QCOMPARE(readOrderList(database).size(), orders);
            QCOMPARE(enterPlant(database), QString());
            StationSettings settings;
            loadStationSettings(database, settings);
            QCOMPARE(settings.portName, station == third ? u"/dev/ttyUSB3"_qs : u"/dev/ttyS7"_qs);
        }
    }

    // Without the rights for the conversion, or while a station of the
    // earlier version still has the tables open, one message says so and the
    // database stays as the old stations use it; the conversion goes through
    // once the cause is gone.
    void conversionChangesNothingWhenItCannotBeDone_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        QTest::newRow("station's user") << u"user"_qs << u"нет на это прав"_qs;
        QTest::newRow("old station attached") << u"attached"_qs << u"подключены станции прежней версии"_qs;
    }
    void conversionChangesNothingWhenItCannotBeDone()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        OldSharedDatabase old;
        if (!old.server.error().isEmpty())
            QSKIP(qPrintable(old.server.error()));
        QVERIFY2(old.failure.isEmpty(), qPrintable(old.failure));
        QCOMPARE(old.server.createUser(old.address, u"LINE1"_qs, u"line-pass"_qs, StationRole), QString());
        DatabaseLogin login = loginOf(old.server, StationA);
        if (cause == u"user"_qs)
            login = {u"LINE1"_qs, u"line-pass"_qs};
        login.station = StationA;
        auto oldStation = std::make_unique<StationDatabase>();
        oldStation->connect(old.location(), old.server.login());
        QCOMPARE(readOrderList(*oldStation).size(), 4);
        if (cause != u"attached"_qs)
            oldStation.reset();

        StationDatabase station;
        station.connect(old.location(), login);
        try {
            enterPlant(station);
            QFAIL("the conversion went through");
        } catch (const StationError &error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        station.disconnect();
        StationDatabase check;
        check.connect(old.location(), old.server.login());
        QCOMPARE(plantVersion(check), 0);
        QCOMPARE(readOrderList(check).size(), 4);
        QCOMPARE(scalar(check, u"select count(*) from cuts"_qs), u"6"_qs);
        QVERIFY(!check
                     .openQuery(u"select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'GRORDERS' and "
                                "RDB$VIEW_BLR is null"_qs)
                     .isEmpty());
        if (oldStation)
            QCOMPARE(readOrderList(*oldStation).size(), 4);

        oldStation.reset();
        check.disconnect();
        StationDatabase owner;
        owner.connect(old.location(), loginOf(old.server, StationA));
        QVERIFY(!enterPlant(owner).isEmpty());
        QCOMPARE(readOrderList(owner).size(), 4);
    }

    // Two stations in one plant import jobs of the same order names: each
    // sees only its own orders, positions and labels; an import replaces only
    // its station's job, its positions and labels going with its orders; a
    // setting changed at one station is that station's; the office sees all.
    void eachStationWorksOnItsOwnRows()
    {
        FirebirdServer server;
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        const QString address = server.address(u"plant.fdb"_qs);
        QTemporaryDir folders;
        for (const QString &station : {StationA, StationB}) {
            const QString made = server.initStation(folders.filePath(station), address, {u"--station"_qs, station});
            QVERIFY2(made.isEmpty(), qPrintable(made));
        }
        StationDatabase a;
        StationDatabase b;
        a.connect({address, true}, loginOf(server, StationA));
        b.connect({address, true}, loginOf(server, StationB));
        TraceLog trace;
        importJobFolder(a, trace, sampleJobFolder());
        const QStringList aRows = jobRows(a);
        QVERIFY(!aRows.isEmpty());
        for (int round = 0; round < 2; ++round)
            importJobFolder(b, trace, sampleJobFolder());
        QCOMPARE(jobRows(a), aRows);
        QCOMPARE(jobRows(b).size(), aRows.size());
        QCOMPARE(readOrderList(b).size(), 4);
        // The positions and labels of the replaced job went with its orders.
        StationDatabase office;
        office.connect({address, true}, server.login(), StationDatabase::Access::Office);
        QCOMPARE(scalar(office, u"select count(*) from plant_coordinates"_qs),
                 scalar(a, u"select count(*) * 2 from coordinates"_qs));
        QCOMPARE(scalar(office, u"select count(*) from plant_stickers"_qs),
                 scalar(a, u"select count(*) * 2 from stickers"_qs));
        QCOMPARE(readOrderList(office).size(), 8);

        storeSetting(b, u"ZERO"_qs, u"77.5"_qs);
        StationSettings aSettings;
        StationSettings bSettings;
        loadStationSettings(a, aSettings);
        loadStationSettings(b, bSettings);
        QCOMPARE(double(bSettings.zeroMm), 77.5);
        QVERIFY(double(aSettings.zeroMm) != 77.5);
        QCOMPARE(b.openQuery(u"select kods from variables"_qs).size(), demoSettingRows().size());

        // The settings command of a station's start folder reads and changes
        // that station's rows only.
        const auto settingsAt = [&folders](const QString &station, const QStringList &words) -> QString {
            QProcess command;
            command.start(builtExecutable(u"Varmet"_qs),
                          QStringList{u"--settings"_qs, u"--dir"_qs, folders.filePath(station)} + words);
            command.waitForFinished(60000);
            return QString::number(command.exitCode()) + u' ' + QString::fromUtf8(command.readAllStandardOutput());
        };
        const QString aMaxL = aSettings.maxLengthMm.text();
        QCOMPARE(settingsAt(StationB, {u"MAX_L"_qs, u"4321"_qs}), u"0 MAX_L\t4321\n"_qs);
        QCOMPARE(settingsAt(StationA, {u"MAX_L"_qs}), u"0 "_qs + aMaxL + u'\n');
        QCOMPARE(settingsAt(StationB, {u"ZERO"_qs}), u"0 77.5\n"_qs);
        loadStationSettings(a, aSettings);
        loadStationSettings(b, bSettings);
        QCOMPARE(aSettings.maxLengthMm.text(), aMaxL);
        QCOMPARE(bSettings.maxLengthMm.text(), u"4321"_qs);
    }

    // Two imports at the same moment: the second waits for the first's
    // lock, so the generators that link rows move for one import at a time
    // and every position and label belongs to its own station's order.
    void importsAtTheSameMomentKeepTheirRows()
    {
        FirebirdServer server;
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        const QString address = server.address(u"plant.fdb"_qs);
        QTemporaryDir folders;
        for (const QString &station : {StationA, StationB}) {
            const QString made = server.initStation(folders.filePath(station), address, {u"--station"_qs, station});
            QVERIFY2(made.isEmpty(), qPrintable(made));
        }
        const QString job = writeBigJob(folders.filePath(u"job"_qs), 400);
        QVERIFY(!job.isEmpty());
        QString failures[2];
        std::unique_ptr<QThread> imports[2];
        std::atomic<int> ready{0};
        for (int i = 0; i < 2; ++i) {
            imports[i].reset(QThread::create([&, i] {
                try {
                    StationDatabase database;
                    database.connect({address, true}, loginOf(server, i == 0 ? StationA : StationB));
                    TraceLog trace;
                    ++ready;
                    while (ready < 2)
                        QThread::yieldCurrentThread();
                    importJobFolder(database, trace, job);
                } catch (const StationError &error) {
                    failures[i] = error.message();
                }
            }));
            imports[i]->start();
        }
        for (auto &thread : imports)
            QVERIFY(thread->wait(300000));
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        StationDatabase office;
        office.connect({address, true}, server.login(), StationDatabase::Access::Office);
        QCOMPARE(scalar(office, u"select count(*) from plant_coordinates c join plant_grorders g on g.grordersid = "
                                "c.grordersid where g.station = c.station"_qs),
                 u"1600"_qs);
        QCOMPARE(scalar(office, u"select count(*) from plant_stickers s join plant_coordinates c on c.coordinatesid = "
                                "s.coordinatesid where c.station = s.station and s.pole02 = cast(c.num as "
                                "varchar(32))"_qs),
                 u"1600"_qs);
        for (const QString &station : {StationA, StationB}) {
            QCOMPARE(scalar(office, u"select count(*) from plant_grorders where station = ?"_qs, {station}), u"2"_qs);
        }
    }

    // A plant changed by a newer station: the station, its import, the
    // office page's reading and another station's joining are refused with
    // one message, and nothing is written.
    void newerPlantIsRefused()
    {
        FirebirdServer server;
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        const QString address = server.address(u"plant.fdb"_qs);
        QTemporaryDir folders;
        const QString folder = folders.filePath(u"line"_qs);
        QCOMPARE(server.initStation(folder, address, {u"--station"_qs, StationA}), QString());
        server.isql(address, u"update plant_version set version = %1;\ncommit;"_qs.arg(PlantSchemaVersion + 1));
        const auto contents = [&] {
            return server.isql(address, u"set heading off;\nselect count(*), max(kods) from plant_variables;\n"
                                        "select count(*) from plant_grorders;\nselect count(*) from stations;"_qs);
        };
        const QString before = contents();
        const QString refusal = newerPlantText(address, PlantSchemaVersion + 1);
        for (const StationDatabase::Access access :
             {StationDatabase::Access::Station, StationDatabase::Access::Office}) {
            StationDatabase database;
            try {
                database.connect({address, true}, loginOf(server, StationA), access);
                QFAIL("a newer plant was opened");
            } catch (const StationError &error) {
                QCOMPARE(error.message(), refusal);
            }
            QVERIFY(!database.isConnected());
        }
        QProcess import;
        import.setProcessChannelMode(QProcess::MergedChannels);
        import.start(builtExecutable(u"Varmet"_qs), {u"--import"_qs, sampleJobFolder(), u"--dir"_qs, folder});
        QVERIFY(import.waitForFinished(60000));
        QCOMPARE(import.exitCode(), 1);
        QVERIFY(QString::fromUtf8(import.readAll()).contains(refusal));
        const QString joined = server.initStation(folders.filePath(u"second"_qs), address, {u"--station"_qs, StationB});
        QVERIFY2(joined.contains(refusal), qPrintable(joined));
        QVERIFY(!QFile::exists(folders.filePath(u"second"_qs)));
        QCOMPARE(contents(), before);
    }

    // Another station's name is refused when a station joins, and the
    // folder is not left made; so is the name every station had before
    // (a second --init-db of the default name used to fail with "File
    // exists" and leave an empty folder). The station that joins adds only
    // its own settings.
    void joiningRefusesATakenName()
    {
        FirebirdServer server;
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        const QString address = server.address(u"plant.fdb"_qs);
        QTemporaryDir folders;
        QCOMPARE(server.initStation(folders.filePath(u"1"_qs), address), QString());
        QCOMPARE(server.initStation(folders.filePath(u"2"_qs), address,
                                    {u"--station"_qs, StationB, u"--comport"_qs, u"/dev/ttyUSB1"_qs}),
                 QString());
        StationDatabase office;
        office.connect({address, true}, server.login(), StationDatabase::Access::Office);
        const QString settingsOfA =
            u"select list(kods || '=' || var_str, ';') from (select kods, var_str from plant_variables "
            "where station = ? order by kods)"_qs;
        const QString aBefore = scalar(office, settingsOfA, {StationA});
        QVERIFY(aBefore.contains(u"COMPORT="_qs));
        QCOMPARE(scalar(office, u"select var_str from plant_variables where station = ? and kods = 'COMPORT'"_qs,
                        {StationB}),
                 u"/dev/ttyUSB1"_qs);
        QCOMPARE(StartFolder(folders.filePath(u"2"_qs)).stationName(), StationB);

        for (const QString &taken : {StationA, StationB}) {
            const QString folder = folders.filePath(u"again"_qs);
            const QString refused = server.initStation(folder, address, {u"--station"_qs, taken});
            QVERIFY2(refused.contains(u"уже есть станция «%1»"_qs.arg(taken)), qPrintable(refused));
            QVERIFY(!QFile::exists(folder));
        }
        QCOMPARE(scalar(office, settingsOfA, {StationA}), aBefore);
        QCOMPARE(scalar(office, u"select count(distinct station) from plant_variables where station <> ''"_qs),
                 u"2"_qs);
    }

    // A station whose name another running station reports from another
    // computer or folder is refused at its start; the same station started
    // again in its folder, or once the other has been silent long enough,
    // is not.
    void secondStationOfOneNameIsRefused_data()
    {
        QTest::addColumn<QString>("instance");
        QTest::addColumn<int>("silentSeconds");
        QTest::addColumn<bool>("refused");
        QTest::newRow("elsewhere, live") << u"other-pc 12ab"_qs << 0 << true;
        QTest::newRow("elsewhere, silent") << u"other-pc 12ab"_qs << LiveStationSeconds + 5 << false;
        QTest::newRow("same folder, restarted") << u"here 1"_qs << 0 << false;
    }
    void secondStationOfOneNameIsRefused()
    {
        QFETCH(QString, instance);
        QFETCH(int, silentSeconds);
        QFETCH(bool, refused);
        FirebirdServer server;
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        const QString address = server.address(u"plant.fdb"_qs);
        QTemporaryDir folders;
        QCOMPARE(server.initStation(folders.filePath(u"1"_qs), address, {u"--station"_qs, StationA}), QString());
        {
            StationDatabase other;
            other.connect({address, true}, loginOf(server, StationA, instance));
            StationPresence presence;
            presence.station = StationA;
            writeStationPresence(other, presence);
        }
        server.isql(address,
                    u"update stations set reported_at = dateadd(%1 second to current_timestamp);\ncommit;"_qs.arg(
                        -silentSeconds));
        StationDatabase station;
        station.connect({address, true}, loginOf(server, StationA, u"here 1"_qs));
        try {
            enterPlant(station);
            QVERIFY(!refused);
        } catch (const StationError &error) {
            QVERIFY2(refused, qPrintable(error.message()));
            QVERIFY2(error.message().contains(u"уже работает с базой завода на компьютере other-pc"_qs),
                     qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestPlantDatabase)
#include "tst_plant_database.moc"
