/*
 * Builds the tables, indexes, generators and triggers of a single station's database, brings an
 * older one up to date, and fills in demo settings. Creating and upgrading both finish the tables
 * before the access roles. An upgrade on a server then goes one step further and hands the
 * database to the plant conversion, which replaces the station's tables with views of the same
 * names. Seeding writes to tables that must already exist, so it comes after creation.
 */
#include "database/schema.h"

#include "core/station_settings.h"
#include "database/access_roles.h"
#include "database/broken_pieces.h"
#include "database/cut_record.h"
#include "database/plant_schema.h"
#include "database/station_database.h"
#include "database/station_presence.h"

#include <QStringList>

namespace {

// Deleting an order takes its positions with it, and deleting a position its
// labels, so that years of imports do not grow the file. There are no
// foreign keys: a label row may name COORDINATESID 0 (written before any
// position existed) or a position of an earlier order, and must still go in.
const char16_t *const schemaStatements[] = {
    u"CREATE TABLE VARIABLES (KODS VARCHAR(64), VAR_STR VARCHAR(255))",
    u"CREATE TABLE DISPLACEMENT (SIZE_MIN DOUBLE PRECISION, SIZE_MAX DOUBLE PRECISION, DISPLAC DOUBLE PRECISION)",
    u"CREATE TABLE GRORDERS (GRORDERSID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(1024), "
    u"RCOMMENT VARCHAR(16000), DATECREATED TIMESTAMP, DATEDELETED TIMESTAMP)",
    u"CREATE TABLE COORDINATES (COORDINATESID INTEGER NOT NULL PRIMARY KEY, GRORDERSID INTEGER, "
    u"AXIS VARCHAR(1), K0 DOUBLE PRECISION, K1 DOUBLE PRECISION, K2 DOUBLE PRECISION, "
    u"K3 DOUBLE PRECISION, K4 DOUBLE PRECISION, K5 DOUBLE PRECISION, NUM INTEGER, POZ_STIKER VARCHAR(4))",
    u"CREATE TABLE STICKERS (STICKERSID INTEGER NOT NULL PRIMARY KEY, COORDINATESID INTEGER, "
    u"POLE01 VARCHAR(32), POLE02 VARCHAR(32), POLE03 VARCHAR(32), POLE04 VARCHAR(32), "
    u"POLE05 VARCHAR(32), POLE06 VARCHAR(32), POLE07 VARCHAR(32), POLE08 VARCHAR(32), "
    u"POLE09 VARCHAR(32), POLE10 VARCHAR(32), POLE11 VARCHAR(32), POLE12 VARCHAR(32))",
    u"CREATE INDEX IX_COORDINATES_ORDER ON COORDINATES (GRORDERSID)",
    u"CREATE INDEX IX_STICKERS_POSITION ON STICKERS (COORDINATESID)",
    u"CREATE GENERATOR GEN_GRORDERS_ID",
    u"CREATE GENERATOR GEN_COORDINATES_ID",
    u"CREATE GENERATOR GEN_STICKERS_ID",
    u"CREATE TRIGGER GRORDERS_BI FOR GRORDERS ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
    u"IF (NEW.GRORDERSID IS NULL) THEN NEW.GRORDERSID = GEN_ID(GEN_GRORDERS_ID, 1); END",
    u"CREATE TRIGGER COORDINATES_BI FOR COORDINATES ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
    u"IF (NEW.COORDINATESID IS NULL) THEN NEW.COORDINATESID = GEN_ID(GEN_COORDINATES_ID, 1); END",
    u"CREATE TRIGGER STICKERS_BI FOR STICKERS ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
    u"IF (NEW.STICKERSID IS NULL) THEN NEW.STICKERSID = GEN_ID(GEN_STICKERS_ID, 1); END",
    u"CREATE TRIGGER GRORDERS_AD FOR GRORDERS ACTIVE AFTER DELETE POSITION 0 AS BEGIN "
    u"DELETE FROM COORDINATES WHERE GRORDERSID = OLD.GRORDERSID; END",
    u"CREATE TRIGGER COORDINATES_AD FOR COORDINATES ACTIVE AFTER DELETE POSITION 0 AS BEGIN "
    u"DELETE FROM STICKERS WHERE COORDINATESID = OLD.COORDINATESID; END",
};

// Each row is SIZE_MIN, SIZE_MAX, DISPLAC, and one row's upper bound is the next one's lower: a
// size of 1200 lies between 500 and 2000, so its displacement is 0.5.
const long double demoDisplacement[][3] = {
    {0, 500, 0},
    {500, 2000, 0.5L},
    {2000, 6000, 1},
};

} // namespace

// For a new database only: the CREATE statements have no existence check, so the engine refuses
// them where the tables already stand.
void createStationSchema(StationDatabase &database)
{
    // Array order matters: an index or trigger needs its table, and a trigger body its generator,
    // to exist first.
    for (const char16_t *statement : schemaStatements)
        database.runStatement(QString::fromUtf16(statement));
    for (const QString &statement : cutRecordSchema())
        database.runStatement(statement);
    for (const QString &statement : stationPresenceSchema())
        database.runStatement(statement);
    for (const QString &statement : brokenPiecesSchema())
        database.runStatement(statement);
    ensureAccessRoles(database);
}

void upgradeStationSchema(StationDatabase &database)
{
    // The conversion below copies CUTS and reads station names from it and from STATIONS, so both
    // must exist before it runs.
    ensureCutRecordTables(database);
    // Before the roles, whose grants cover the tables there are by then.
    ensureStationPresenceTable(database);
    ensureBrokenPiecesTable(database);
    ensureAccessRoles(database);
    // Stations share a database on a server as a plant's.
    const StationDatabase::Place place = database.place();
    // Version 0 is the single station's form; a database already converted is left alone, and an
    // embedded one is never converted.
    if (place.location.onServer && plantVersion(database) == 0)
        convertToPlant(database, place.login.station);
}

// Earlier rows are neither looked for nor removed, and the tables have no unique key, so a second
// call adds the rows again.
void seedDemoSettings(StationDatabase &database, const QString &comPort)
{
    StationDatabase::Transaction transaction(database);
    const auto rows = demoSettingRows();
    for (const auto &[key, value] : rows) {
        // An empty comPort keeps the demo value of COMPORT; other keys ignore the argument.
        const bool isPort = key == QStringLiteral("COMPORT") && !comPort.isEmpty();
        database.runStatement(QStringLiteral("INSERT INTO VARIABLES (KODS, VAR_STR) VALUES (?, ?)"),
                              {key, isPort ? comPort : value});
    }
    for (const auto &row : demoDisplacement) {
        // The columns are DOUBLE PRECISION, so the long double figures are narrowed here; these
        // values are exact in both types.
        database.runStatement(QStringLiteral("INSERT INTO DISPLACEMENT (SIZE_MIN, SIZE_MAX, DISPLAC) VALUES (?, ?, ?)"),
                              {double(row[0]), double(row[1]), double(row[2])});
    }
    transaction.commit();
}
