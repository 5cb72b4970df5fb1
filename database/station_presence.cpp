#include "database/station_presence.h"

#include "database/station_database.h"
#include "database/table_columns.h"

#include <QSqlRecord>

namespace {

const char16_t *const presenceStatements[] = {
    (u"CREATE TABLE STATIONS (STATION VARCHAR(255) NOT NULL PRIMARY KEY, JOB_FILE VARCHAR(4000), "
     u"ORDER_NAME VARCHAR(1024), POSITION_NUM INTEGER, TARGET_MM DOUBLE PRECISION, CUT_COUNT INTEGER, "
     u"ORDER_POSITIONS INTEGER, PROGRESS VARCHAR(255), LINK_STATE VARCHAR(16), FAILURE VARCHAR(4000), "
     u"REPORTED_AT TIMESTAMP, ORDER_SOURCE VARCHAR(64))"),
};

const QString stationsTable = QStringLiteral("STATIONS");
const QString orderSourceColumn = QStringLiteral("STATIONS.ORDER_SOURCE");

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
    const QSet<QString> columns = tableColumns(database, {stationsTable});
    if (columns.isEmpty()) {
        for (const QString &statement : stationPresenceSchema())
            database.runStatement(statement);
    } else if (!columns.contains(orderSourceColumn)) {
        database.runStatement(QStringLiteral("ALTER TABLE STATIONS ADD ORDER_SOURCE VARCHAR(64)"));
    }
}

void writeStationPresence(StationDatabase &database, const StationPresence &presence)
{
    // The failure text may be long (several failing kinds with the engine's
    // reasons); the row keeps what fits.
    database.runStatement(
        QStringLiteral("UPDATE OR INSERT INTO STATIONS (STATION, JOB_FILE, ORDER_NAME, POSITION_NUM, TARGET_MM, "
                       "CUT_COUNT, ORDER_POSITIONS, PROGRESS, LINK_STATE, FAILURE, ORDER_SOURCE, REPORTED_AT) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, current_timestamp) MATCHING (STATION)"),
        {presence.station, presence.jobFile.left(4000), presence.orderName.left(1024), presence.positionNum,
         presence.targetMm, presence.cutCount, presence.orderPositions, presence.progress.left(255),
         presence.linkState.left(16), presence.failure.left(4000),
         presence.orderSource.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(presence.orderSource)});
}

QList<ReportedPresence> readStationPresences(StationDatabase &database)
{
    return readStationPresences(database, tableColumns(database, {stationsTable}));
}

QList<ReportedPresence> readStationPresences(StationDatabase &database, const QSet<QString> &columns)
{
    if (!columns.contains(stationsTable + QStringLiteral(".STATION")))
        return {};
    // A table from before the order's source has none to tell.
    const QString source = columns.contains(orderSourceColumn) ? QStringLiteral("ORDER_SOURCE")
                                                               : QStringLiteral("cast(null as varchar(64))");
    const QList<QSqlRecord> rows = database.openQuery(
        QStringLiteral("select STATION, JOB_FILE, ORDER_NAME, POSITION_NUM, TARGET_MM, CUT_COUNT, ORDER_POSITIONS, "
                       "PROGRESS, LINK_STATE, FAILURE, %1, REPORTED_AT, "
                       "datediff(millisecond from REPORTED_AT to current_timestamp), current_timestamp "
                       "from STATIONS order by STATION")
            .arg(source));
    QList<ReportedPresence> presences;
    for (const QSqlRecord &row : rows) {
        const StationPresence presence{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                                       row.value(3).toInt(),    row.value(4).toDouble(), row.value(5).toInt(),
                                       row.value(6).toInt(),    row.value(7).toString(), row.value(8).toString(),
                                       row.value(9).toString(), row.value(10).toString()};
        presences.append(
            {presence, row.value(11).toDateTime(), row.value(12).toLongLong(), row.value(13).toDateTime()});
    }
    return presences;
}

QString orderProgressText(int cut, int positions)
{
    return QStringLiteral("Порезано %1 из %2").arg(cut).arg(positions);
}

QString orderDoneText(const QString &orderName)
{
    return QStringLiteral("Заказ %1 порезан полностью").arg(orderName);
}
