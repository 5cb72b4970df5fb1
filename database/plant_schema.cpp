#include "database/plant_schema.h"

#include "core/station_error.h"
#include "database/access_roles.h"
#include "database/schema.h"
#include "database/station_database.h"

#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

// Whose rows a table's are once it moves to the plant form: the stored job
// goes to one station, the settings to every station, the cuts keep the
// station each names already.
enum class Rows
{
    Job,
    Settings,
    Cuts,
};

struct PlantTable
{
    const char16_t *name;
    Rows rows;
    const char16_t *key = nullptr; // assigned from generator on insert
    const char16_t *generator = nullptr;
};

const PlantTable plantTables[] = {
    {u"VARIABLES", Rows::Settings},
    {u"DISPLACEMENT", Rows::Settings},
    {u"GRORDERS", Rows::Job, u"GRORDERSID", u"GEN_GRORDERS_ID"},
    {u"COORDINATES", Rows::Job, u"COORDINATESID", u"GEN_COORDINATES_ID"},
    {u"STICKERS", Rows::Job, u"STICKERSID", u"GEN_STICKERS_ID"},
    {u"JOB_SOURCE", Rows::Job},
    {u"CUTS", Rows::Cuts, u"CUTSID", u"GEN_CUTS_ID"},
};

// The look-ups the station's statements make, kept on the plant's tables.
const char16_t *const plantIndexes[] = {
    u"CREATE INDEX IX_PLANT_VARIABLES_STATION ON PLANT_VARIABLES (STATION)",
    u"CREATE INDEX IX_PLANT_DISPLACEMENT_STATION ON PLANT_DISPLACEMENT (STATION)",
    u"CREATE INDEX IX_PLANT_GRORDERS_STATION ON PLANT_GRORDERS (STATION)",
    u"CREATE INDEX IX_PLANT_COORDINATES_ORDER ON PLANT_COORDINATES (GRORDERSID)",
    u"CREATE INDEX IX_PLANT_STICKERS_POSITION ON PLANT_STICKERS (COORDINATESID)",
    u"CREATE INDEX IX_PLANT_JOB_SOURCE_STATION ON PLANT_JOB_SOURCE (STATION)",
    u"CREATE INDEX IX_PLANT_CUTS_ORDER ON PLANT_CUTS (ORDER_NAME)",
    u"CREATE INDEX IX_PLANT_CUTS_TIME ON PLANT_CUTS (CUT_TIME)",
    u"CREATE INDEX IX_PLANT_CUTS_STATION ON PLANT_CUTS (STATION)",
    u"CREATE INDEX IX_PLANT_CUTS_SOURCE ON PLANT_CUTS (ORDER_SOURCE)",
};

// Deleting an order takes its positions with it, and a position its labels,
// as in a single station's database; the keys are unique plant-wide.
const char16_t *const plantCascades[] = {
    u"CREATE TRIGGER PLANT_GRORDERS_AD FOR PLANT_GRORDERS ACTIVE AFTER DELETE POSITION 0 AS BEGIN "
    u"DELETE FROM PLANT_COORDINATES WHERE GRORDERSID = OLD.GRORDERSID; END",
    u"CREATE TRIGGER PLANT_COORDINATES_AD FOR PLANT_COORDINATES ACTIVE AFTER DELETE POSITION 0 AS BEGIN "
    u"DELETE FROM PLANT_STICKERS WHERE COORDINATESID = OLD.COORDINATESID; END",
    // Who writes a presence row, so that two stations of one name are told apart.
    u"CREATE TRIGGER STATIONS_INSTANCE FOR STATIONS ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS BEGIN "
    u"IF (RDB$GET_CONTEXT('USER_SESSION', 'VARMET_INSTANCE') IS NOT NULL) THEN "
    u"NEW.INSTANCE = RDB$GET_CONTEXT('USER_SESSION', 'VARMET_INSTANCE'); END",
};

const QString ConnectionStation = QStringLiteral("RDB$GET_CONTEXT('USER_SESSION', 'VARMET_STATION')");

// The station under which the plant keeps the settings stations shared
// before it: no station's name is empty.
const QString SharedSettings = QStringLiteral("");

QString tableName(const PlantTable &table)
{
    return QString::fromUtf16(table.name);
}

QString plantName(const PlantTable &table)
{
    return QStringLiteral("PLANT_") + tableName(table);
}

struct Column
{
    QString name;
    QString definition;
};

// The column's type as the catalogue keeps it, for the few types a station's
// tables use.
QString columnType(const QSqlRecord &row)
{
    const int type = row.value(1).toInt();
    switch (type) {
    case 7:
        return QStringLiteral("SMALLINT");
    case 8:
        return QStringLiteral("INTEGER");
    case 16:
        return QStringLiteral("BIGINT");
    case 10:
        return QStringLiteral("FLOAT");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 12:
        return QStringLiteral("DATE");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(row.value(2).toInt());
    case 14:
        return QStringLiteral("CHAR(%1)").arg(row.value(2).toInt());
    default:
        throw StationError(QStringLiteral("База данных не переведена в вид базы завода: столбец %1 неизвестного "
                                          "станции типа %2. Сообщите производителю станции.")
                               .arg(row.value(0).toString().trimmed())
                               .arg(type));
    }
}

// The table's columns as they stand, in their order: a record made before
// a column was added moves with the columns it has.
QList<Column> columnsOf(StationDatabase &database, const QString &table)
{
    QList<Column> columns;
    const QList<QSqlRecord> rows = database.openQuery(
        QStringLiteral("select rf.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$CHARACTER_LENGTH, rf.RDB$NULL_FLAG "
                       "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                       "where rf.RDB$RELATION_NAME = ? order by rf.RDB$FIELD_POSITION"),
        {table});
    for (const QSqlRecord &row : rows) {
        const QString name = row.value(0).toString().trimmed();
        QString definition = name + u' ' + columnType(row);
        if (row.value(3).toInt() == 1)
            definition += QStringLiteral(" NOT NULL");
        columns.append({name, definition});
    }
    return columns;
}

QStringList namesOf(const QList<Column> &columns)
{
    QStringList names;
    for (const Column &column : columns)
        names << column.name;
    return names;
}

bool hasColumn(const QList<Column> &columns, const QString &name)
{
    return std::any_of(columns.cbegin(), columns.cend(), [&](const Column &column) { return column.name == name; });
}

bool hasTrigger(StationDatabase &database, const QString &name)
{
    return !database.openQuery(QStringLiteral("select 1 from RDB$TRIGGERS where RDB$TRIGGER_NAME = ?"), {name})
                .isEmpty();
}

// The plant's tables, empty, beside the single station's ones, in one
// transaction: a station of the earlier version goes on working meanwhile.
// A new table is filled only by a transaction after the one that made it.
void makePlantTables(StationDatabase &database)
{
    if (database.hasTable(QStringLiteral("PLANT_VERSION")))
        return;
    QList<QList<Column>> columns;
    for (const PlantTable &table : plantTables)
        columns << columnsOf(database, tableName(table));
    const bool stationsHaveInstance =
        hasColumn(columnsOf(database, QStringLiteral("STATIONS")), QStringLiteral("INSTANCE"));
    StationDatabase::Transaction transaction(database);
    for (std::size_t i = 0; i < std::size(plantTables); ++i) {
        const PlantTable &table = plantTables[i];
        QStringList definitions;
        if (!hasColumn(columns.at(qsizetype(i)), QStringLiteral("STATION")))
            definitions << QStringLiteral("STATION VARCHAR(255) NOT NULL");
        for (const Column &column : columns.at(qsizetype(i)))
            definitions << column.definition;
        if (table.key)
            definitions << QStringLiteral("PRIMARY KEY (%1)").arg(QString::fromUtf16(table.key));
        database.runStatement(QStringLiteral("CREATE TABLE %1 (%2)").arg(plantName(table), definitions.join(u", ")));
    }
    if (!stationsHaveInstance)
        database.runStatement(QStringLiteral("ALTER TABLE STATIONS ADD INSTANCE VARCHAR(255)"));
    database.runStatement(
        QStringLiteral("CREATE TABLE PLANT_IMPORT_LOCK (ID INTEGER NOT NULL PRIMARY KEY, STATION VARCHAR(255), "
                       "TAKEN_AT TIMESTAMP)"));
    database.runStatement(QStringLiteral("CREATE TABLE PLANT_VERSION (VERSION INTEGER NOT NULL)"));
    transaction.commit();
}

// The plant tables' triggers and indexes, on tables committed before.
void makePlantTriggers(StationDatabase &database)
{
    if (hasTrigger(database, QStringLiteral("PLANT_GRORDERS_BI")))
        return;
    StationDatabase::Transaction transaction(database);
    for (const PlantTable &table : plantTables) {
        // A row inserted through a view is the connection's station's.
        QString body = QStringLiteral("IF (NEW.STATION IS NULL) THEN NEW.STATION = %1; ").arg(ConnectionStation);
        if (table.key) {
            body += QStringLiteral("IF (NEW.%1 IS NULL) THEN NEW.%1 = GEN_ID(%2, 1); ")
                        .arg(QString::fromUtf16(table.key), QString::fromUtf16(table.generator));
        }
        database.runStatement(
            QStringLiteral("CREATE TRIGGER %1_BI FOR %1 ACTIVE BEFORE INSERT POSITION 0 AS BEGIN %2END")
                .arg(plantName(table), body));
    }
    for (const char16_t *statement : plantCascades)
        database.runStatement(QString::fromUtf16(statement));
    for (const char16_t *statement : plantIndexes)
        database.runStatement(QString::fromUtf16(statement));
    transaction.commit();
}

// Every station the database knows: those with a presence row or a cut, and
// the one that converts it.
QStringList knownStations(StationDatabase &database, const QString &jobOwner)
{
    QStringList stations;
    if (!jobOwner.isEmpty())
        stations << jobOwner;
    const QList<QSqlRecord> rows =
        database.openQuery(QStringLiteral("select STATION from STATIONS where STATION is not null union "
                                          "select STATION from CUTS where STATION is not null"));
    for (const QSqlRecord &row : rows) {
        const QString station = row.value(0).toString();
        if (!station.isEmpty() && !stations.contains(station))
            stations << station;
    }
    return stations;
}

bool ownsDatabase(StationDatabase &database)
{
    const QList<QSqlRecord> rows = database.openQuery(
        QStringLiteral("select 1 from RDB$DATABASE where CURRENT_USER = 'SYSDBA' or CURRENT_USER = "
                       "(select trim(RDB$OWNER_NAME) from RDB$RELATIONS where RDB$RELATION_NAME = 'GRORDERS')"));
    return !rows.isEmpty();
}

QString databaseName(StationDatabase &database)
{
    return database.place().location.connectionName;
}

QString othersAttachedText(const QString &database)
{
    return QStringLiteral("База данных %1 не переведена в вид базы завода, ничего не изменено: к ней подключены "
                          "станции прежней версии или страница офиса. Закройте их, запустите эту станцию снова, "
                          "затем установите новую версию на остальных станциях.")
        .arg(database);
}

// A station of the earlier version that went on working on the converted
// database would see every station's rows through the views and delete
// them with its own job: it is to be closed first. The engine's own
// attachments (garbage collection, the cache writer) do not count.
void refuseWhileOthersAttached(StationDatabase &database)
{
    const QList<QSqlRecord> rows =
        database.openQuery(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                                          "CURRENT_CONNECTION and coalesce(MON$SYSTEM_FLAG, 0) = 0"));
    if (!rows.isEmpty() && rows.first().value(0).toInt() > 0)
        throw StationError(othersAttachedText(databaseName(database)));
}

// The rows move, the single station's tables go and views of their names
// take their place: all or nothing.
void moveRowsToPlant(StationDatabase &database, const QString &jobOwner)
{
    const QStringList stations = knownStations(database, jobOwner);
    QList<QStringList> columns;
    for (const PlantTable &table : plantTables)
        columns << namesOf(columnsOf(database, tableName(table)));
    StationDatabase::Transaction transaction(database);
    for (std::size_t i = 0; i < std::size(plantTables); ++i) {
        const PlantTable &table = plantTables[i];
        const QString names = columns.at(qsizetype(i)).join(u", ");
        const QString copy = QStringLiteral("INSERT INTO %1 (STATION, %2) SELECT ?, %2 FROM %3")
                                 .arg(plantName(table), names, tableName(table));
        switch (table.rows) {
        case Rows::Job:
            database.runStatement(copy, {jobOwner});
            break;
        case Rows::Settings:
            for (const QString &station : QStringList{SharedSettings} + stations)
                database.runStatement(copy, {station});
            break;
        case Rows::Cuts:
            database.runStatement(
                QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(plantName(table), names, tableName(table)));
            break;
        }
    }
    for (const PlantTable &table : plantTables)
        database.runStatement(QStringLiteral("DROP TABLE ") + tableName(table));
    for (std::size_t i = 0; i < std::size(plantTables); ++i) {
        const PlantTable &table = plantTables[i];
        // A cut names its station in the record as it always did.
        QStringList viewColumns = columns.at(qsizetype(i));
        if (table.rows != Rows::Cuts)
            viewColumns.removeAll(QStringLiteral("STATION"));
        const QString names = viewColumns.join(u", ");
        database.runStatement(
            QStringLiteral("CREATE VIEW %1 (%2) AS SELECT %2 FROM %3 WHERE STATION = %4 OR %4 IS NULL")
                .arg(tableName(table), names, plantName(table), ConnectionStation));
    }
    database.runStatement(QStringLiteral("INSERT INTO PLANT_IMPORT_LOCK (ID) VALUES (1)"));
    database.runStatement(QStringLiteral("INSERT INTO PLANT_VERSION (VERSION) VALUES (?)"), {PlantSchemaVersion});
    grantAccessRoles(database);
    try {
        transaction.commit();
    } catch (const StationError &error) {
        // A statement of another attachment still holds a table: the engine
        // refuses its drop at the commit.
        if (!error.message().contains(QStringLiteral("in use"), Qt::CaseInsensitive))
            throw;
        throw StationError(othersAttachedText(databaseName(database)) + u'\n' + error.message());
    }
}

} // namespace

QString newerPlantText(const QString &database, int version)
{
    return QStringLiteral("База данных завода %1 обновлена более новой версией станции (вид базы %2, эта станция "
                          "знает вид %3), ничего не прочитано и не записано. Установите на этой станции ту же "
                          "версию Varmet, что на остальных станциях завода.")
        .arg(database)
        .arg(version)
        .arg(PlantSchemaVersion);
}

int plantVersion(StationDatabase &database)
{
    if (!database.hasTable(QStringLiteral("PLANT_VERSION")))
        return 0;
    const QList<QSqlRecord> rows = database.openQuery(plantVersionQuery());
    return rows.isEmpty() ? 0 : rows.first().value(0).toInt();
}

QString plantVersionQuery()
{
    return QStringLiteral("select max(VERSION) from PLANT_VERSION");
}

void convertToPlant(StationDatabase &database, const QString &jobOwner)
{
    if (!ownsDatabase(database)) {
        throw StationError(
            QStringLiteral("База данных %1 от прежней версии станций, и её надо перевести в вид базы завода, а у "
                           "пользователя базы (user= в Korvel.INI) нет на это прав. Запустите эту станцию один раз с "
                           "пользователем SYSDBA или владельцем базы (руководство установщика, обновление базы "
                           "завода), затем верните пользователя станции. Ничего не изменено.")
                .arg(databaseName(database)));
    }
    refuseWhileOthersAttached(database);
    makePlantTables(database);
    makePlantTriggers(database);
    // A command that names no station gives the job to the one that used it last.
    moveRowsToPlant(database, jobOwner.isEmpty() ? lastReportingStation(database) : jobOwner);
}

bool plantKnowsStation(StationDatabase &database, const QString &station)
{
    return !database.openQuery(QStringLiteral("select first 1 1 from PLANT_VARIABLES where STATION = ?"), {station})
                .isEmpty();
}

QString lastReportingStation(StationDatabase &database)
{
    const QList<QSqlRecord> rows =
        database.openQuery(QStringLiteral("select first 1 STATION from STATIONS order by REPORTED_AT desc nulls last"));
    return rows.isEmpty() ? QString() : rows.first().value(0).toString();
}

namespace {

void refuseSecondStationOfName(StationDatabase &database, const QString &station, const QString &instance)
{
    const QList<QSqlRecord> rows =
        database.openQuery(QStringLiteral("select INSTANCE from STATIONS where STATION = ? and INSTANCE is not null "
                                          "and INSTANCE <> ? and REPORTED_AT > dateadd(? second to current_timestamp)"),
                           {station, instance, -LiveStationSeconds});
    if (rows.isEmpty())
        return;
    // The instance is the computer's name and a digest of the folder.
    const QString computer = rows.first().value(0).toString().section(u' ', 0, -2);
    throw StationError(
        QStringLiteral("Станция с именем «%1» уже работает с базой завода на компьютере %2 (на другом компьютере или "
                       "в другой папке запуска). Две станции с одним именем смешали бы задания и учёт резов, поэтому "
                       "эта станция к базе не подключена. Дайте ей своё имя командой Varmet --init-db … --station "
                       "ИМЯ (руководство установщика). Если та станция уже выключена, запустите эту снова через %3 "
                       "секунд.")
            .arg(station, computer)
            .arg(LiveStationSeconds));
}

// A station new to the plant, which was not among those the conversion
// knew: the settings stations shared before are its start.
QString copySharedSettings(StationDatabase &database, const QString &station)
{
    if (plantKnowsStation(database, station))
        return {};
    if (!plantKnowsStation(database, SharedSettings)) {
        throw StationError(QStringLiteral("В базе завода %1 нет настроек станции «%2». Добавьте станцию командой "
                                          "Varmet --init-db ПАПКА --database … --station «%2» (руководство "
                                          "установщика) или исправьте имя в строке arm= файла Korvel.INI.")
                               .arg(databaseName(database), station));
    }
    StationDatabase::Transaction transaction(database);
    database.runStatement(QStringLiteral("INSERT INTO PLANT_VARIABLES (STATION, KODS, VAR_STR) SELECT ?, KODS, "
                                         "VAR_STR FROM PLANT_VARIABLES WHERE STATION = ?"),
                          {station, SharedSettings});
    database.runStatement(
        QStringLiteral("INSERT INTO PLANT_DISPLACEMENT (STATION, SIZE_MIN, SIZE_MAX, DISPLAC) "
                       "SELECT ?, SIZE_MIN, SIZE_MAX, DISPLAC FROM PLANT_DISPLACEMENT WHERE STATION = ?"),
        {station, SharedSettings});
    transaction.commit();
    return QStringLiteral("Станция «%1» впервые работает с базой завода: её настройки скопированы из общих настроек, "
                          "которыми станции пользовались до обновления базы. Проверьте в окне настроек "
                          "последовательный порт (COMPORT) и значения оси этой станции.")
        .arg(station);
}

} // namespace

QString enterPlant(StationDatabase &database)
{
    const StationDatabase::Place place = database.place();
    if (!place.location.onServer)
        return {};
    const QString station = place.login.station;
    QString notice;
    if (plantVersion(database) == 0) {
        upgradeStationSchema(database);
        notice = QStringLiteral("База данных %1 переведена в вид базы завода: у каждой станции теперь свои задание, "
                                "настройки и учёт резов. Задание, которое было в базе, осталось у этой станции; "
                                "другие станции загрузят свои.")
                     .arg(databaseName(database));
    }
    refuseSecondStationOfName(database, station, place.login.stationInstance);
    const QString copied = copySharedSettings(database, station);
    return notice.isEmpty() ? copied : copied.isEmpty() ? notice : notice + u'\n' + copied;
}
