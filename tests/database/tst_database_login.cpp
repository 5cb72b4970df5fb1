#include "core/start_folder.h"
#include "core/station_error.h"
#include "core/trace_log.h"
#include "dashboard/dashboard_source.h"
#include "database/access_roles.h"
#include "database/cut_record.h"
#include "database/schema.h"
#include "database/settings_store.h"
#include "database/shift_report_reading.h"
#include "database/station_backup.h"
#include "database/station_database.h"
#include "database/station_presence.h"
#include "jobs/job_import.h"
#include "labels/default_template.h"
#include "labels/sticker_source.h"
#include "tests/support/firebird_server.h"
#include "tests/support/temp_station.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString LinePassword = u"line-1-pass"_qs;
const QString OfficePassword = u"office-pass"_qs;

// Korvel.INI's login lines replaced, the others kept as the init command
// wrote them; a null value leaves its key out.
bool writeLogin(const QString &startDir, const std::optional<QString> &user, const std::optional<QString> &password)
{
    QFile ini(QDir(startDir).filePath(u"Korvel.INI"_qs));
    if (!ini.open(QIODevice::ReadOnly))
        return false;
    QByteArrayList kept;
    for (const QByteArray &line : ini.readAll().split('\n')) {
        if (!line.startsWith("user=") && !line.startsWith("password=") && !line.trimmed().isEmpty())
            kept << line;
    }
    ini.close();
    if (user)
        kept << "user=" + user->toLatin1() + '\r';
    if (password)
        kept << "password=" + password->toLatin1() + '\r';
    return ini.open(QIODevice::WriteOnly | QIODevice::Truncate) && ini.write(kept.join('\n') + '\n') > 0;
}

// A station database on a server of the test's own, made as the installer
// makes it (the init command as SYSDBA), with a user for the station and one
// for the office page.
struct ServerLine
{
    FirebirdServer server;
    QTemporaryDir folder;
    QString address;
    QString failure;

    explicit ServerLine(const QString &serverConfiguration = {}, bool withUsers = true) : server(serverConfiguration)
    {
        failure = server.error();
        if (!failure.isEmpty())
            return;
        address = server.address(u"line.fdb"_qs);
        failure = server.initStation(folder.path(), address);
        if (failure.isEmpty() && withUsers)
            failure = createUsers();
    }
    QString createUsers() const
    {
        const QString station = server.createUser(address, u"LINE1"_qs, LinePassword, StationRole);
        return station.isEmpty() ? server.createUser(address, u"OFFICE"_qs, OfficePassword, OfficeRole) : station;
    }
    DatabaseLocation location() const { return {address, true}; }
    QString scalar(const QString &sql) const { return server.isql(address, u"set heading off;\n"_qs + sql).trimmed(); }
};

StationPresence presenceOf(const QString &station)
{
    return {station, u"/jobs/240117.txt"_qs, u"240117"_qs,    2,  1200.5, 1,
            9,       u"Порезано 1 из 9"_qs,  u"answering"_qs, {}, {}};
}

CutEntry cutOf(const QString &station)
{
    return {QDateTime::currentDateTime(), station, u"240117"_qs, 2, 1200.5, 12005, PositionOutcome::Cut, 9, {}};
}

QString firstLabelledPosition(StationDatabase &database)
{
    const QList<QSqlRecord> rows = database.openQuery(u"select min(COORDINATESID) from STICKERS"_qs);
    return rows.isEmpty() ? QString() : rows.first().value(0).toString();
}

} // namespace

// Who opens a station database and how: the login of Korvel.INI, a secure
// login and an encrypted line to a server, and the rights of the station's
// and the office's users there.
class TestDatabaseLogin : public QObject
{
    Q_OBJECT

private slots:
    // No password is built in: without the key the login has none, and a
    // server refuses it even where SYSDBA still has the one once shipped.
    void loginComesFromTheIniFile_data()
    {
        QTest::addColumn<std::optional<QString>>("user");
        QTest::addColumn<std::optional<QString>>("password");
        QTest::addColumn<QString>("expectedUser");
        QTest::addColumn<QString>("expectedPassword");
        QTest::newRow("no keys: SYSDBA, no password")
            << std::optional<QString>() << std::optional<QString>() << u"SYSDBA"_qs << QString();
        QTest::newRow("a station's user")
            << std::optional(u"LINE1"_qs) << std::optional(u"s3cret"_qs) << u"LINE1"_qs << u"s3cret"_qs;
        QTest::newRow("empty user: SYSDBA")
            << std::optional(QString()) << std::optional(u"s3cret"_qs) << u"SYSDBA"_qs << u"s3cret"_qs;
    }
    void loginComesFromTheIniFile()
    {
        QFETCH(std::optional<QString>, user);
        QFETCH(std::optional<QString>, password);
        QFETCH(QString, expectedUser);
        QFETCH(QString, expectedPassword);
        QTemporaryDir folder;
        QFile ini(QDir(folder.path()).filePath(u"Korvel.INI"_qs));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[MAIN]\r\narm=1\r\n");
        ini.close();
        QVERIFY(writeLogin(folder.path(), user, password));
        const DatabaseLogin login = StartFolder(folder.path()).databaseLogin();
        QCOMPARE(login.user, expectedUser);
        QCOMPARE(login.password, expectedPassword);
    }

    // Against a server the station logs in with Srp256 when the server
    // offers it, and the line is encrypted.
    void serverLoginIsSecureAndEncrypted()
    {
        ServerLine line(u"AuthServer = Srp256, Srp"_qs, false);
        if (!line.server.error().isEmpty())
            QSKIP(qPrintable(line.server.error()));
        QVERIFY2(line.failure.isEmpty(), qPrintable(line.failure));
        StationDatabase database;
        database.connect(line.location(), StartFolder(line.folder.path()).databaseLogin());
        const QList<QSqlRecord> rows = database.openQuery(
            u"select a.MON$AUTH_METHOD, rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED') from MON$ATTACHMENTS a "
            "where a.MON$ATTACHMENT_ID = current_connection"_qs);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(0).toString().trimmed(), u"Srp256"_qs);
        QCOMPARE(rows.first().value(1).toString(), u"TRUE"_qs);
    }

    // Servers the station must not log in to, each with the one message that
    // says why; the password never in it.
    void refusedLogins_data()
    {
        QTest::addColumn<QString>("serverConfiguration");
        QTest::addColumn<QString>("sysdbaPassword"); // set on the server; empty: the fixture's
        QTest::addColumn<bool>("passwordInIni");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<QString>("cause");
        QTest::newRow("server without wire encryption")
            << u"WireCrypt = Disabled"_qs << QString() << true << u"сервер не шифрует соединение"_qs
            << u"Incompatible wire encryption levels"_qs;
        QTest::newRow("no password key, SYSDBA left at the shipped one")
            << QString() << u"plumbfox7"_qs << false << u"сервер отклонил пароль"_qs
            << u"Your user name and password"_qs;
    }
    void refusedLogins()
    {
        QFETCH(QString, serverConfiguration);
        QFETCH(QString, sysdbaPassword);
        QFETCH(bool, passwordInIni);
        QFETCH(QString, advice);
        QFETCH(QString, cause);
        FirebirdServer server(serverConfiguration);
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        // The login comes before the database is looked for: a file is
        // needed only to change SYSDBA's password through.
        const QString address = server.address(u"line.fdb"_qs);
        if (!sysdbaPassword.isEmpty()) {
            QTemporaryDir made;
            QCOMPARE(server.initStation(made.path(), address), QString());
            QCOMPARE(
                server.isql(address, u"alter user SYSDBA password '%1';\ncommit;"_qs.arg(sysdbaPassword)).trimmed(),
                QString());
        }
        QTemporaryDir folder;
        QFile ini(QDir(folder.path()).filePath(u"Korvel.INI"_qs));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[MAIN]\r\narm=1\r\ndatabase=" + address.toUtf8() + "\r\n");
        if (passwordInIni)
            ini.write("password=" + server.password().toUtf8() + "\r\n");
        ini.close();
        const StartFolder start(folder.path());
        StationDatabase database;
        try {
            database.connect(start.database(), start.databaseLogin());
            QFAIL("the station logged in");
        } catch (const StationError &error) {
            QVERIFY2(error.message().contains(advice), qPrintable(error.message()));
            QVERIFY2(error.message().contains(cause), qPrintable(error.message()));
            QVERIFY(!error.message().contains(server.password()));
        }
        QVERIFY(!database.isConnected());
    }

    // The backup logs in to gbak as the station does, through the
    // environment: a gbak of the test's own says what it was given.
    void backupLogsInAsTheStation()
    {
        const TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        QVERIFY(writeLogin(station.dir(), u"OWNER1"_qs, u"owner-pass"_qs));
        QTemporaryDir tools;
        const QString said = QDir(tools.path()).filePath(u"gbak.said"_qs);
        QFile gbak(QDir(tools.path()).filePath(u"gbak"_qs));
        QVERIFY(gbak.open(QIODevice::WriteOnly));
        gbak.write("#!/bin/sh\nprintf '%s\\n' \"$ISC_USER\" \"$ISC_PASSWORD\" \"$@\" > '" + said.toUtf8() +
                   "'\nfor last; do :; done\necho backup > \"$last\"\n");
        gbak.close();
        QVERIFY(gbak.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(tools.path()) + ':' + path);
        QTemporaryDir backups;
        QString failure;
        try {
            takeStationBackup({station.dir(), backups.path()});
        } catch (const StationError &error) {
            failure = error.message();
        }
        qputenv("PATH", path);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QFile told(said);
        QVERIFY(told.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(told.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines.mid(0, 2), QStringList({u"OWNER1"_qs, u"owner-pass"_qs}));
        QVERIFY(!lines.mid(2).contains(u"owner-pass"_qs));
    }

    // The station's own user, granted the station's role, does all the
    // station does: the start-up's check of the schema, the import, the
    // settings, the stickers, the cut record, its presence row for the
    // office and the shift report.
    void stationUserRunsTheStationsWork()
    {
        ServerLine line;
        if (!line.server.error().isEmpty())
            QSKIP(qPrintable(line.server.error()));
        QVERIFY2(line.failure.isEmpty(), qPrintable(line.failure));
        QVERIFY(writeLogin(line.folder.path(), u"LINE1"_qs, LinePassword));
        const StartFolder folder(line.folder.path());
        StationDatabase database;
        database.connect(folder.database(), folder.stationLogin());
        const QSqlRecord who = database.openQuery(u"select current_user, current_role from rdb$database"_qs).first();
        QCOMPARE(who.value(0).toString().trimmed(), u"LINE1"_qs);
        QCOMPARE(who.value(1).toString().trimmed(), StationRole);

        upgradeStationSchema(database);
        TraceLog trace;
        QCOMPARE(importJobFolder(database, trace, sampleJobFolder()).orders.size(), 4);
        storeSetting(database, u"PRNE"_qs, u"0"_qs);
        const QString position = firstLabelledPosition(database);
        QVERIFY(!position.isEmpty());
        const QList<StickerRow> labels = readStickerRows(database, defaultStickerTemplate().query,
                                                         [&position](const QString &) { return QVariant(position); });
        QVERIFY(!labels.isEmpty());
        writeCutEntryOnce(database, cutOf(u"Станок 1"_qs));
        writeStationPresence(database, presenceOf(u"Станок 1"_qs));
        QCOMPARE(readShiftReport(database, reportSpan(QDate::currentDate(), QDate::currentDate())).total.cut, 1);
        database.disconnect();

        QCOMPARE(line.scalar(u"select var_str from variables where kods = 'PRNE';"_qs), u"0"_qs);
        QCOMPARE(line.scalar(u"select count(*) from cuts;"_qs), u"1"_qs);
        QCOMPARE(line.scalar(u"select count(*) from stations;"_qs), u"1"_qs);
    }

    // The office's user reads the page's data with the office's role, and
    // every write the station makes is refused to it.
    void officeUserOnlyReads()
    {
        ServerLine line;
        if (!line.server.error().isEmpty())
            QSKIP(qPrintable(line.server.error()));
        QVERIFY2(line.failure.isEmpty(), qPrintable(line.failure));
        {
            StationDatabase station;
            station.connect(line.location(), {u"LINE1"_qs, LinePassword});
            writeStationPresence(station, presenceOf(u"Станок 1"_qs));
            writeCutEntry(station, cutOf(u"Станок 1"_qs));
        }

        DashboardSource source(line.location(), OfficePassword, u"OFFICE"_qs);
        const DashboardSource::Answer answer = source.read(QDate::currentDate(), QDate::currentDate());
        QVERIFY2(answer.view, qPrintable(source.lastReason()));
        QCOMPARE(answer.view->cards.size(), 1);
        QCOMPARE(answer.view->report.total.cut, 1);

        StationDatabase office;
        office.connect(line.location(), {u"OFFICE"_qs, OfficePassword}, StationDatabase::Access::Office);
        TraceLog trace;
        const QList<std::pair<const char *, std::function<void()>>> writes = {
            {"presence", [&] { writeStationPresence(office, presenceOf(u"Станок 2"_qs)); }},
            {"cut", [&] { writeCutEntry(office, cutOf(u"Станок 2"_qs)); }},
            {"setting", [&] { storeSetting(office, u"PRNE"_qs, u"0"_qs); }},
            {"import", [&] { importJobFolder(office, trace, sampleJobFolder()); }},
            {"delete", [&] { office.runStatement(u"delete from CUTS"_qs); }},
        };
        for (const auto &[what, write] : writes) {
            bool refused = false;
            try {
                write();
            } catch (const StationError &error) {
                refused = error.message().startsWith(u"У пользователя базы данных (user= в Korvel.INI) нет прав"_qs) &&
                          error.message().contains(u"no permission"_qs);
            }
            QVERIFY2(refused, what);
        }
        QCOMPARE(line.scalar(u"select count(*) from stations;"_qs), u"1"_qs);
        QCOMPARE(line.scalar(u"select count(*) from cuts;"_qs), u"1"_qs);
        QCOMPARE(line.scalar(u"select var_str from variables where kods = 'PRNE';"_qs), u"1"_qs);
    }

    // A database made before the roles (and before the presence table) gets
    // both at the first start as SYSDBA; the installer then grants the roles
    // to the station's and the office's users.
    void databaseFromBeforeTheRolesGetsThem()
    {
        ServerLine line({}, false);
        if (!line.server.error().isEmpty())
            QSKIP(qPrintable(line.server.error()));
        QVERIFY2(line.failure.isEmpty(), qPrintable(line.failure));
        QCOMPARE(line.server
                     .isql(line.address, u"drop role VARMET_STATION;\ndrop role VARMET_OFFICE;\ncommit;\n"
                                         "drop table STATIONS;\ncommit;"_qs)
                     .trimmed(),
                 QString());
        {
            const StartFolder folder(line.folder.path());
            StationDatabase station;
            station.connect(folder.database(), folder.databaseLogin());
            upgradeStationSchema(station);
        }
        QCOMPARE(line.createUsers(), QString());
        StationDatabase station;
        DatabaseLogin login{u"LINE1"_qs, LinePassword};
        login.station = u"Станок 1"_qs;
        station.connect(line.location(), login);
        writeStationPresence(station, presenceOf(u"Станок 1"_qs));
        TraceLog trace;
        QCOMPARE(importJobFolder(station, trace, sampleJobFolder()).orders.size(), 4);
        DashboardSource source(line.location(), OfficePassword, u"OFFICE"_qs);
        const DashboardSource::Answer answer = source.read(QDate::currentDate(), QDate::currentDate());
        QVERIFY2(answer.view, qPrintable(source.lastReason()));
        QCOMPARE(answer.view->cards.size(), 1);
    }
};

QTEST_MAIN(TestDatabaseLogin)
#include "tst_database_login.moc"
