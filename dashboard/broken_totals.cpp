/*
 * Sums up broken pieces per station and for all of them together: readBrokenTotals() fetches the
 * pieces of a time span and hands them to brokenTotals(), which does the grouping.
 */
#include "dashboard/broken_totals.h"

#include "database/station_database.h"

#include <QSqlRecord>

BrokenTotals brokenTotals(const QList<BrokenPiece> &pieces)
{
    BrokenTotals totals;
    QSet<QString> stations;
    // The set yields each station once, so its summary is computed once however many pieces it
    // has.
    for (const BrokenPiece &piece : pieces)
        stations.insert(piece.station);
    for (const QString &station : std::as_const(stations))
        totals.stations.insert(station, summariseBreakage(pieces, station));
    totals.line = summariseBreakage(pieces);
    return totals;
}

BrokenTotals readBrokenTotals(StationDatabase &database, const ReportSpan &span, const QSet<QString> &columns)
{
    QList<BrokenPiece> pieces;
    // Without this column the query is not run, and the result is that of an empty list.
    if (!columns.contains(QStringLiteral("BROKEN_PIECES.MARKED_AT")))
        return brokenTotals(pieces);
    // The span is half-open: a piece marked exactly at span.to belongs to the next span, so
    // adjoining spans never count it twice. Values are read by position, so the select order must
    // match the indexes below.
    for (const QSqlRecord &row : database.openQuery(
             QStringLiteral("select STATION, REASON, TARGET_MM, WIDTH_MM from BROKEN_PIECES where MARKED_AT >= ? and "
                            "MARKED_AT < ?"),
             {span.from, span.to})) {
        BrokenPiece piece;
        piece.station = row.value(0).toString();
        piece.reason = row.value(1).toString();
        piece.targetMm = row.value(2).toDouble();
        piece.widthMm = row.value(3).toDouble();
        pieces.append(piece);
    }
    return brokenTotals(pieces);
}
