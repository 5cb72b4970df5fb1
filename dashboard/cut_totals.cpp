/*
 * Keeps the cuts of a few spans in memory and brings the asked one up to date before it answers. A
 * read moves that span to the front of the list and fetches the rows above its low-water mark, or
 * reads it anew when it is not kept or the id generator went back. It then sums the positions
 * again if a row or a job size changed. Rows above the mark pass the id watch first, so a row
 * fetched twice counts once.
 */
#include "dashboard/cut_totals.h"

#include "core/station_clock.h"
#include "database/cut_record.h"
#include "database/shift_report_reading.h"
#include "database/station_database.h"
#include "database/table_columns.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A record from before the order's source has none to tell.
QString rowColumns(bool withSource)
{
    // Naming a column the table lacks would fail the whole query, so a typed null takes its place
    // and the nine columns keep their order.
    return QStringLiteral("c.CUTSID, c.CUT_TIME, c.STATION, c.ORDER_NAME, c.POSITION_NUM, c.TARGET_MM, c.OUTCOME, "
                          "c.ORDER_POSITIONS, %1")
        .arg(withSource ? QStringLiteral("c.ORDER_SOURCE") : QStringLiteral("cast(null as varchar(64))"));
}

// A row of rowColumns from column first on, from a record or a query
// standing on the row; NULLs read as the report reads them (empty text,
// zero).
template <typename Row> CutRow cutRow(const Row &record, int first)
{
    // The offsets follow the column order of rowColumns, so a change there needs the same change
    // here.
    return {record.value(first).toLongLong(),
            recordedTimeMs(record.value(first + 1).toDateTime()),
            record.value(first + 2).toString(),
            record.value(first + 3).toString(),
            record.value(first + 4).toInt(),
            record.value(first + 5).toDouble(),
            record.value(first + 6).toString() == outcomeText(PositionOutcome::Cut),
            record.value(first + 7).toInt(),
            record.value(first + 8).toString()};
}

bool sameSizes(const QList<PositionSize> &a, const QList<PositionSize> &b)
{
    // The form with both ends also compares the lengths. The same sizes in another order count as
    // a change, which costs one more summing.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const PositionSize &x, const PositionSize &y) {
        return x.orderName == y.orderName && x.num == y.num && x.targetMm == y.targetMm && x.widthMm == y.widthMm;
    });
}

qint64 monotonicMs()
{
    return stationClock().nowNs() / 1000000;
}

} // namespace

CutTotalsReader::CutTotalsReader(qint64 idleAfterMs, std::function<qint64()> nowMs)
    : m_idleAfterMs(idleAfterMs), m_nowMs(nowMs ? std::move(nowMs) : std::function<qint64()>(monotonicMs))
{}

CutTotals CutTotalsReader::read(StationDatabase &database, const ReportSpan &span)
{
    return read(database, span, tableColumns(database, {QStringLiteral("CUTS")}));
}

CutTotals CutTotalsReader::read(StationDatabase &database, const ReportSpan &span, const QSet<QString> &columns)
{
    m_withSource = columns.contains(QStringLiteral("CUTS.ORDER_SOURCE"));
    auto kept = std::find_if(m_spans.begin(), m_spans.end(), [&span](const KeptSpan &candidate) {
        return candidate.span.from == span.from && candidate.span.to == span.to;
    });
    // Splicing moves the list node without copying it, and kept still points at it, so the test
    // below stays valid.
    if (kept != m_spans.end())
        m_spans.splice(m_spans.begin(), m_spans, kept);
    if (kept == m_spans.end() || !readNewRows(database, m_spans.front()))
        coldRead(database, span);
    KeptSpan &front = m_spans.front();
    const QList<PositionSize> sizes = readPositionSizes(database);
    // The job can change without a new cut, so its sizes are read on each refresh and compared
    // with those behind the kept sums.
    if (!front.totals || !sameSizes(sizes, front.sizes)) {
        front.totals = front.positions.totals(sizes, m_idleAfterMs);
        front.sizes = sizes;
    }
    return *front.totals;
}

CutTotalsReader::KeptSpan &CutTotalsReader::coldRead(StationDatabase &database, const ReportSpan &span)
{
    m_spans.remove_if([&span](const KeptSpan &candidate) {
        return candidate.span.from == span.from && candidate.span.to == span.to;
    });
    const QList<QSqlRecord> generator =
        database.openQuery(QStringLiteral("select gen_id(GEN_CUTS_ID, 0) from RDB$DATABASE"));
    // With the generator at 25000 the mark is 24000; at 300 it is 0, which leaves every id above 0
    // to readNewRows.
    const qint64 lowWater = std::max<qint64>(0, generator.value(0).value(0).toLongLong() - ColdReadIdMargin);
    m_spans.push_front({span, {}, CutIdWatch(lowWater), std::nullopt, {}});
    while (m_spans.size() > SpansKept)
        m_spans.pop_back();
    KeptSpan &kept = m_spans.front();
    // The span by its time index; the newest ids are left to the same read
    // as every later refresh, which tells the gaps among them.
    database.readRows(
        QStringLiteral("select %1 from CUTS c where c.CUT_TIME >= ? and c.CUT_TIME < ? and c.CUTSID + 0 <= ?")
            .arg(rowColumns(m_withSource)),
        {span.from, span.to, lowWater}, [&kept](const QSqlQuery &row) { kept.positions.apply(cutRow(row, 0)); });
    readNewRows(database, kept);
    return kept;
}

bool CutTotalsReader::readNewRows(StationDatabase &database, KeptSpan &kept)
{
    // The generator's value comes along even when no row is new.
    const QList<QSqlRecord> rows =
        database.openQuery(QStringLiteral("select g.G, %1 from (select gen_id(GEN_CUTS_ID, 0) G from RDB$DATABASE) g "
                                          "left join CUTS c on c.CUTSID > ?")
                               .arg(rowColumns(m_withSource)),
                           {kept.ids.lowWater()});
    // No row has been applied at this point, so a refusal leaves the kept positions as they were.
    if (rows.isEmpty() || rows.first().value(0).toLongLong() < kept.ids.highest())
        return false;
    const qint64 from = recordedTimeMs(kept.span.from);
    const qint64 to = recordedTimeMs(kept.span.to);
    for (const QSqlRecord &row : rows) {
        // The left join gives one row with a null id when nothing is new. Other ids are marked
        // seen before the time test, or cuts outside the span would look like gaps.
        if (row.value(1).isNull() || !kept.ids.see(row.value(1).toLongLong()))
            continue;
        const CutRow cut = cutRow(row, 1);
        if (cut.timeMs >= from && cut.timeMs < to) {
            kept.positions.apply(cut);
            kept.totals.reset();
        }
    }
    kept.ids.endRead(m_nowMs());
    return true;
}
