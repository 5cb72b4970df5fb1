/*
 * Keeps one row per station in the table STATIONS, holding its latest reported state, so that
 * whoever opens the same database can list them all. A report replaces the station's previous row,
 * and a read returns each row with its age. Writing needs the table to exist, so
 * ensureStationPresenceTable has to come first; reading checks for itself and returns an empty
 * list without it.
 */
#include "database/station_presence.h"

#include "database/station_database.h"

#include <QSqlRecord>

namespace {

// The VARCHAR lengths are repeated as left() limits in writeStationPresence; narrowing a column
// here without its limit there makes the database refuse longer texts.
const char16_t *const presenceStatements[] = {
    (u"CREATE TABLE STATIONS (STATION VARCHAR(255) NOT NULL PRIMARY KEY, JOB_FILE VARCHAR(4000), "
     u"ORDER_NAME VARCHAR(1024), POSITION_NUM INTEGER, TARGET_MM DOUBLE PRECISION, CUT_COUNT INTEGER, "
     u"ORDER_POSITIONS INTEGER, PROGRESS VARCHAR(255), LINK_STATE VARCHAR(16), FAILURE VARCHAR(4000), "
     u"REPORTED_AT TIMESTAMP)"),
};

} // namespace

QStringList stationPresenceSchema()
{
    QStringList statements;
    for (const char16_t *statement : presenceStatements)
        statements << QString::fromUtf16(statement);
    return statements;
}

void ensureStationPresenceTable(StationDatabase &database)
{
    // CREATE TABLE fails on a table that exists, so this check makes repeated calls harmless. An
    // existing table is taken as it is, without comparing its columns.
    if (database.hasTable(QStringLiteral("STATIONS")))
        return;
    for (const QString &statement : stationPresenceSchema())
        database.runStatement(statement);
}

void writeStationPresence(StationDatabase &database, const StationPresence &presence)
{
    // The failure text may be long (several failing kinds with the engine's
    // reasons); the row keeps what fits.
    database.runStatement(
        QStringLiteral("UPDATE OR INSERT INTO STATIONS (STATION, JOB_FILE, ORDER_NAME, POSITION_NUM, TARGET_MM, "
                       "CUT_COUNT, ORDER_POSITIONS, PROGRESS, LINK_STATE, FAILURE, REPORTED_AT) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, current_timestamp) MATCHING (STATION)"),
        {presence.station, presence.jobFile.left(4000), presence.orderName.left(1024), presence.positionNum,
         presence.targetMm, presence.cutCount, presence.orderPositions, presence.progress.left(255),
         presence.linkState.left(16), presence.failure.left(4000)});
}

QList<ReportedPresence> readStationPresences(StationDatabase &database)
{
    if (!database.hasTable(QStringLiteral("STATIONS")))
        return {};
    // The age is worked out by the database engine from its own clock, which also stamped
    // REPORTED_AT, so the reader's clock does not matter: a row written 5 seconds ago gives about
    // 5000.
    const QList<QSqlRecord> rows = database.openQuery(
        QStringLiteral("select STATION, JOB_FILE, ORDER_NAME, POSITION_NUM, TARGET_MM, CUT_COUNT, ORDER_POSITIONS, "
                       "PROGRESS, LINK_STATE, FAILURE, REPORTED_AT, "
                       "datediff(millisecond from REPORTED_AT to current_timestamp) from STATIONS order by STATION"));
    QList<ReportedPresence> presences;
    for (const QSqlRecord &row : rows) {
        // Values 0 to 9 fill StationPresence in member order; 10 and 11 are the report time and
        // the age in milliseconds.
        const StationPresence presence{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                                       row.value(3).toInt(),    row.value(4).toDouble(), row.value(5).toInt(),
                                       row.value(6).toInt(),    row.value(7).toString(), row.value(8).toString(),
                                       row.value(9).toString()};
        presences.append({presence, row.value(10).toDateTime(), row.value(11).toLongLong()});
    }
    return presences;
}
