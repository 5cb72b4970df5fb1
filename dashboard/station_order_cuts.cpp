#include "dashboard/station_order_cuts.h"

#include "database/cut_record.h"
#include "database/station_database.h"

#include <QSqlRecord>

QHash<QString, StationOrderCuts> readStationOrderCuts(StationDatabase &database, const QSet<QString> &columns)
{
    if (!columns.contains(QStringLiteral("STATIONS.STATION")) || !columns.contains(QStringLiteral("CUTS.STATION")))
        return {};
    // Rows written before the record kept the source, and a station that
    // does not report one, match by name alone.
    const QString source =
        columns.contains(QStringLiteral("STATIONS.ORDER_SOURCE")) &&
                columns.contains(QStringLiteral("CUTS.ORDER_SOURCE"))
            ? QStringLiteral(
                  " and (c.ORDER_SOURCE = s.ORDER_SOURCE or c.ORDER_SOURCE is null or s.ORDER_SOURCE is null)")
            : QString();
    // The texts come back to be compared here as well: the engine's
    // comparison ignores trailing blanks, which tell stations apart.
    // The outer join keeps the few stations the outer stream and looks their
    // cuts up by index: as an inner join the engine, going by the statistics
    // the cut table's indexes had when it was empty (it never takes them
    // afresh by itself), read every cut of the plant instead.
    const QList<QSqlRecord> rows = database.openQuery(
        QStringLiteral("select s.STATION, c.STATION, s.ORDER_NAME, c.ORDER_NAME, c.POSITION_NUM, c.TARGET_MM, "
                       "max(c.CUT_TIME) from STATIONS s left join CUTS c on c.ORDER_NAME = s.ORDER_NAME "
                       "and c.STATION = s.STATION and c.OUTCOME = ?%1 "
                       "group by s.STATION, c.STATION, s.ORDER_NAME, c.ORDER_NAME, c.POSITION_NUM, c.TARGET_MM")
            .arg(source),
        {outcomeText(PositionOutcome::Cut)});
    QHash<QString, StationOrderCuts> cuts;
    QHash<QString, QSet<QPair<int, qint64>>> positions;
    for (const QSqlRecord &row : rows) {
        const QString station = row.value(0).toString();
        if (row.value(1).isNull() || station != row.value(1).toString() ||
            row.value(2).toString() != row.value(3).toString())
            continue;
        // A position as the report tells positions apart: number and target
        // to a hundredth.
        positions[station].insert({row.value(4).toInt(), qRound64(row.value(5).toDouble() * 100)});
        StationOrderCuts &own = cuts[station];
        own.positionsCut = int(positions[station].size());
        const QDateTime time = row.value(6).toDateTime();
        if (!own.lastCut.isValid() || time > own.lastCut)
            own.lastCut = time;
    }
    return cuts;
}
