#include "dashboard/cut_totals.h"

#include "database/cut_record.h"
#include "database/shift_report_reading.h"
#include "database/station_database.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlRecord>

#include <algorithm>
#include <functional>

namespace {

// A name as a grouping key: cut to length characters, beside its full
// length in the query, so that two names are one group exactly when they
// are the same text (the engine compares texts as if padded with blanks).
QString nameKey(const QString &column, int length)
{
    return QStringLiteral("cast(substring(coalesce(%1, '') from 1 for %2) as varchar(%2))").arg(column).arg(length);
}

// The span's rows as the report tells positions apart: the order name, the
// number and the target rounded to a hundredth of a millimetre the way
// qRound64 rounds (half away from zero), whether the row is a cut, and NULLs
// read as the program reads them (empty text, zero). The empty second branch
// of the union has the engine hand on these short columns, where a group
// over the bare query would carry every row's full-length name through the
// sort and spill a month's rows to disk.
QString spanRows(int orderNameLength, int stationNameLength)
{
    return QStringLiteral(
               "select %1 NM, char_length(coalesce(ORDER_NAME, '')) NL, %2 ST, char_length(coalesce(STATION, '')) SL, "
               "coalesce(POSITION_NUM, 0) NUM, "
               "iif(coalesce(TARGET_MM, 0) >= 0, floor(coalesce(TARGET_MM, 0) * 100 + 5e-1), "
               "ceiling(coalesce(TARGET_MM, 0) * 100 - 5e-1)) TK, "
               "CUT_TIME TM, iif(OUTCOME = ? and char_length(OUTCOME) = ?, 1, 0) CUT, coalesce(ORDER_POSITIONS, 0) POS "
               "from CUTS where CUT_TIME >= ? and CUT_TIME < ? "
               "union all select cast(null as varchar(%3)), 0, cast(null as varchar(%4)), 0, 0, "
               "cast(null as double precision), cast(null as timestamp), 0, 0 from RDB$DATABASE where 1 = 0")
        .arg(nameKey(QStringLiteral("ORDER_NAME"), orderNameLength),
             nameKey(QStringLiteral("STATION"), stationNameLength))
        .arg(orderNameLength)
        .arg(stationNameLength);
}

// Per order and hour of the positions' first cuts: the positions cut, those
// only skipped (no hour), the first and last cut, the order's size.
QString orderHoursSql(int orderNameLength, int stationNameLength)
{
    return QStringLiteral("select NM, NL, D, H, sum(CUT), count(*) - sum(CUT), min(F), max(L), max(POS) from ("
                          "select NM, NL, max(CUT) CUT, max(POS) POS, min(iif(CUT = 1, TM, null)) F, "
                          "max(iif(CUT = 1, TM, null)) L, cast(min(iif(CUT = 1, TM, null)) as date) D, "
                          "extract(hour from min(iif(CUT = 1, TM, null))) H "
                          "from (%1) group by NM, NL, NUM, TK) group by NM, NL, D, H")
        .arg(spanRows(orderNameLength, stationNameLength));
}

// Per station: the positions it cut, each once, and its last cut.
QString stationsSql(int orderNameLength, int stationNameLength)
{
    return QStringLiteral("select ST, SL, sum(CUT), max(L) from ("
                          "select ST, SL, max(CUT) CUT, max(iif(CUT = 1, TM, null)) L "
                          "from (%1) group by ST, SL, NM, NL, NUM, TK) group by ST, SL")
        .arg(spanRows(orderNameLength, stationNameLength));
}

// The grouped rows, read again with a longer name key when a name in them
// (its full length in lengthColumn) did not fit the one used.
QList<QSqlRecord> groupedRows(StationDatabase &database, const std::function<QString()> &sql,
                              const QVariantList &values, int lengthColumn, int &length)
{
    const QList<QSqlRecord> rows = database.openQuery(sql(), values);
    int longest = 0;
    for (const QSqlRecord &row : rows)
        longest = std::max(longest, row.value(lengthColumn).toInt());
    if (longest <= length)
        return rows;
    length = longest;
    return database.openQuery(sql(), values);
}

// The span's cuts of the orders the loaded job still holds, oldest first:
// only these can have an area. Few rows whatever the span, found by name;
// the plan keeps the engine from also building the span's whole time
// index bitmap for every order of the job.
QList<CutEntry> liveOrderCuts(StationDatabase &database, const ReportSpan &span)
{
    const QList<QSqlRecord> rows = database.openQuery(
        QStringLiteral("select c.CUTSID, c.CUT_TIME, c.STATION, c.ORDER_NAME, c.POSITION_NUM, c.TARGET_MM, c.OUTCOME "
                       "from (select distinct NAME from GRORDERS where DATEDELETED is null) g "
                       "join CUTS c on c.ORDER_NAME = g.NAME where c.CUT_TIME >= ? and c.CUT_TIME < ? "
                       "and c.OUTCOME = ? plan join (sort (g GRORDERS natural), c index (IX_CUTS_ORDER))"),
        {span.from, span.to, outcomeText(PositionOutcome::Cut)});
    QList<std::pair<qint64, CutEntry>> cuts;
    for (const QSqlRecord &row : rows) {
        if (row.value(6).toString() != outcomeText(PositionOutcome::Cut))
            continue;
        cuts.append({row.value(0).toLongLong(),
                     {row.value(1).toDateTime(), row.value(2).toString(), row.value(3).toString(), row.value(4).toInt(),
                      row.value(5).toDouble(), 0, PositionOutcome::Cut, 0, QString()}});
    }
    // Oldest first and, at the same moment, in the order written.
    std::sort(cuts.begin(), cuts.end(), [](const auto &a, const auto &b) {
        return a.second.time != b.second.time ? a.second.time < b.second.time : a.first < b.first;
    });
    QList<CutEntry> entries;
    entries.reserve(cuts.size());
    for (const auto &cut : std::as_const(cuts))
        entries.append(cut.second);
    return entries;
}

// A position as the shift report tells positions apart: order name, number
// and target to a hundredth of a millimetre; with the station when each
// station's output counts on its own.
struct PositionKey
{
    QString station;
    QString orderName;
    int num = 0;
    qint64 hundredths = 0;

    friend bool operator==(const PositionKey &, const PositionKey &) = default;
};

size_t qHash(const PositionKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.station, key.orderName, key.num, key.hundredths);
}

struct Area
{
    double squareMetres = 0;
    int sizedPieces = 0;
};

// The area of each position cut, once, at its first cut: per order for the
// line, or per station when each station's output counts on its own.
QHash<QString, Area> firstCutAreas(const QList<CutEntry> &cutsOldestFirst, const PositionSizes &sizes, bool perStation)
{
    QSet<PositionKey> counted;
    QHash<QString, Area> areas;
    for (const CutEntry &cut : cutsOldestFirst) {
        const PositionKey key{perStation ? cut.station : QString(), cut.orderName, cut.positionNum,
                              qRound64(cut.targetMm * 100)};
        if (counted.contains(key))
            continue;
        counted.insert(key);
        if (const std::optional<double> area = sizes.areaM2(cut)) {
            Area &sum = areas[perStation ? cut.station : cut.orderName];
            sum.squareMetres += *area;
            ++sum.sizedPieces;
        }
    }
    return areas;
}

void widen(QDateTime &first, QDateTime &last, const QDateTime &time)
{
    if (!time.isValid())
        return;
    if (!first.isValid() || time < first)
        first = time;
    if (!last.isValid() || time > last)
        last = time;
}

} // namespace

CutTotals CutTotalsReader::read(StationDatabase &database, const ReportSpan &span)
{
    const QString cut = outcomeText(PositionOutcome::Cut);
    const QVariantList values{cut, int(cut.size()), span.from, span.to};
    // The orders first: their rows tell the longest order name, which the
    // stations' grouping then uses too.
    const QList<QSqlRecord> orderRows = groupedRows(
        database, [this] { return orderHoursSql(m_orderNameLength, m_stationNameLength); }, values, 1,
        m_orderNameLength);
    const QList<QSqlRecord> stationRows = groupedRows(
        database, [this] { return stationsSql(m_orderNameLength, m_stationNameLength); }, values, 1,
        m_stationNameLength);
    const QList<CutEntry> liveCuts = liveOrderCuts(database, span);
    const PositionSizes sizes(readPositionSizes(database));

    QMap<QString, OrderSummary> orders;
    QMap<QDateTime, int> firstCutsPerHour;
    for (const QSqlRecord &row : orderRows) {
        const QString name = row.value(0).toString();
        OrderSummary &order = orders[name];
        order.orderName = name;
        order.cut += row.value(4).toInt();
        order.skipped += row.value(5).toInt();
        widen(order.firstCut, order.lastCut, row.value(6).toDateTime());
        widen(order.firstCut, order.lastCut, row.value(7).toDateTime());
        order.positions = std::max(order.positions, row.value(8).toInt());
        if (!row.value(2).isNull())
            firstCutsPerHour[QDateTime(row.value(2).toDate(), QTime(row.value(3).toInt(), 0))] += row.value(4).toInt();
    }
    const QHash<QString, Area> orderAreas = firstCutAreas(liveCuts, sizes, false);
    for (OrderSummary &order : orders) {
        const Area area = orderAreas.value(order.orderName);
        order.areaM2 = area.squareMetres;
        order.unsizedCuts = order.cut - area.sizedPieces;
    }

    CutTotals totals;
    totals.report = shiftReportOf(orders.values(), firstCutsPerHour);
    const QHash<QString, Area> stationAreas = firstCutAreas(liveCuts, sizes, true);
    QMap<QString, StationTotals> stations;
    for (const QSqlRecord &row : stationRows) {
        const QString name = row.value(0).toString();
        const int pieces = row.value(2).toInt();
        const Area area = stationAreas.value(name);
        stations.insert(name,
                        {name, {pieces, area.squareMetres, pieces - area.sizedPieces}, row.value(3).toDateTime()});
    }
    totals.stations = stations.values();
    return totals;
}
