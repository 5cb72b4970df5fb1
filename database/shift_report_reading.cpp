/*
 * Reads the cut entries, the loaded job's sizes and the broken pieces from the database and hands
 * them to the summing functions of the shift report.
 */
#include "database/shift_report_reading.h"

#include "database/broken_pieces.h"
#include "database/cut_record.h"
#include "database/station_database.h"

QList<PositionSize> readPositionSizes(StationDatabase &database)
{
    // K1 is the target length and K2 the width, as the job file gives them.
    const QList<QSqlRecord> rows =
        database.openQuery(QStringLiteral("select g.NAME, c.NUM, c.K1, c.K2 from COORDINATES c join GRORDERS g "
                                          "on g.GRORDERSID = c.GRORDERSID where g.DATEDELETED is null"));
    QList<PositionSize> sizes;
    sizes.reserve(rows.size());
    // The values are taken by position, so this order must follow the select list above.
    for (const QSqlRecord &row : rows)
        sizes.append({row.value(0).toString(), row.value(1).toInt(), row.value(2).toDouble(), row.value(3).toDouble()});
    return sizes;
}

ShiftReport readShiftReport(StationDatabase &database, const ReportSpan &span, const QString &cutBy)
{
    ShiftReport report = summariseCuts(readCutEntries(database, span.from, span.to), readPositionSizes(database));
    // cutBy narrows the breakage alone; the cut entries above are read by span. summariseCuts
    // leaves breakage empty, so it is filled in here.
    report.breakage = summariseBreakage(readBrokenPieces(database, span.from, span.to), cutBy);
    return report;
}
