/*
 * Keeps a running summary of cut rows and makes the shift report and station totals from it on
 * demand. apply files each row under two keys, one for the whole line and one for its station and
 * source, and records cut times by station. totals only reads that state, so it can be called
 * again with other job sizes without applying rows anew. Names are interned to small numbers that
 * serve as indexes into the lists throughout.
 */
#include "dashboard/span_positions.h"

#include <QMap>

#include <algorithm>

namespace {

constexpr qint64 MsPerDay = 86400000;
constexpr qint64 MsPerHour = 3600000;

// First and last of the times seen so far; an unset pair is first == -1.
void widen(qint64 &first, qint64 &last, qint64 from, qint64 to)
{
    if (first < 0 || from < first)
        first = from;
    if (last < 0 || to > last)
        last = to;
}

// Negative stands for no time seen and becomes an invalid QDateTime.
QDateTime timeOrNone(qint64 timeMs)
{
    return timeMs < 0 ? QDateTime() : recordedTime(timeMs);
}

} // namespace

qint64 recordedTimeMs(const QDateTime &time)
{
    return time.date().toJulianDay() * MsPerDay + time.time().msecsSinceStartOfDay();
}

// Reverses recordedTimeMs for times that are not negative: 90000000 ms is day 1 and 3600000 ms, so
// 01:00 on that day.
QDateTime recordedTime(qint64 timeMs)
{
    return QDateTime(QDate::fromJulianDay(timeMs / MsPerDay), QTime::fromMSecsSinceStartOfDay(int(timeMs % MsPerDay)));
}

// An id is the name's index in names. Entries are never removed or reordered, so ids held in keys
// stay valid.
int SpanPositions::intern(QHash<QString, int> &ids, QList<QString> &names, const QString &name)
{
    const auto found = ids.constFind(name);
    if (found != ids.cend())
        return *found;
    ids.insert(name, int(names.size()));
    names.append(name);
    return int(names.size()) - 1;
}

// Each field is a minimum, a maximum or a flag that is only ever set, which is why the order of
// rows does not matter. Applying one row twice leaves a State unchanged, too.
void SpanPositions::update(State &state, const CutRow &row)
{
    state.orderPositions = std::max(state.orderPositions, row.orderPositions);
    if (!row.cut) {
        state.skipped = true;
        return;
    }
    // Oldest first, and at the same moment the one written first, as the
    // report reads the record.
    if (!state.cut || row.timeMs < state.firstCutMs || (row.timeMs == state.firstCutMs && row.id < state.firstCutId)) {
        state.firstCutMs = row.timeMs;
        state.firstCutId = row.id;
        state.firstCutTargetMm = row.targetMm;
    }
    // Before the first cut lastCutMs is only its initial 0, not a time, so it must not enter the
    // maximum.
    state.lastCutMs = state.cut ? std::max(state.lastCutMs, row.timeMs) : row.timeMs;
    state.cut = true;
}

void SpanPositions::apply(const CutRow &row)
{
    // Station and source stay -1 here, so a position cut at two stations is one entry of the line.
    // Lengths 1250.00 and 1250.004 both give 125000 hundredths and share an entry; 1250.01 does
    // not.
    Key key{-1, -1, intern(m_orderIds, m_orderNames, row.orderName), row.positionNum, qRound64(row.targetMm * 100)};
    update(m_line[key], row);
    key.station = intern(m_stationIds, m_stationNames, row.station);
    key.source = intern(m_sourceIds, m_sources, row.orderSource);
    update(m_perStation[key], row);
    if (!row.cut)
        return;
    // A station that has only skipped may lie beyond the end of this list; idleMs allows for that.
    if (m_cutTimes.size() <= key.station)
        m_cutTimes.resize(key.station + 1);
    // Rows come mostly in time order: the place is nearly always the end.
    QList<qint64> &times = m_cutTimes[key.station];
    // Keeps the list sorted, as idleMs needs: with 10, 20, 40 present, a late 30 goes in at index
    // 2. Equal times are kept side by side.
    times.insert(std::upper_bound(times.begin(), times.end(), row.timeMs) - times.begin(), row.timeMs);
}

// Sums whole gaps, not the part beyond the threshold: cuts at minutes 0, 5 and 20 with a threshold
// of 10 give 15. Fewer than two cuts give 0, and time before the first or after the last cut is
// not counted.
qint64 SpanPositions::idleMs(int station, qint64 idleAfterMs) const
{
    if (station >= m_cutTimes.size())
        return 0;
    const QList<qint64> &times = m_cutTimes.at(station);
    qint64 idle = 0;
    for (qsizetype i = 1; i < times.size(); ++i) {
        if (const qint64 gap = times.at(i) - times.at(i - 1); gap >= idleAfterMs)
            idle += gap;
    }
    return idle;
}

CutTotals SpanPositions::totals(const QList<PositionSize> &jobSizes, qint64 idleAfterMs) const
{
    // Most of a month's orders are no longer in the loaded job: only the
    // positions of orders it holds are looked up.
    const PositionSizes sizes(jobSizes);
    QList<bool> orderInJob(m_orderNames.size(), false);
    for (const PositionSize &size : jobSizes) {
        if (const int order = m_orderIds.value(size.orderName, -1); order >= 0)
            orderInJob[order] = true;
    }
    // No value means the size is unknown; the callers below count such a piece apart instead of
    // adding zero area unnoticed.
    const auto area = [&](const Key &key, const State &state) -> std::optional<double> {
        if (!orderInJob[key.order])
            return std::nullopt;
        CutEntry entry;
        entry.orderName = m_orderNames[key.order];
        entry.positionNum = key.num;
        entry.targetMm = state.firstCutTargetMm;
        return sizes.areaM2(entry);
    };
    struct OrderSums
    {
        OrderSummary summary;
        qint64 firstCutMs = -1;
        qint64 lastCutMs = -1;
    };
    // Indexed by order id, so every order that wrote a row has an entry, even one with skips only.
    QList<OrderSums> orders(m_orderNames.size());
    QHash<qint64, int> firstCutsPerHour; // by hours from the fixed day
    for (auto it = m_line.cbegin(); it != m_line.cend(); ++it) {
        const State &state = it.value();
        OrderSums &order = orders[it.key().order];
        order.summary.positions = std::max(order.summary.positions, state.orderPositions);
        // A position counts as skipped only if it was never cut; one skipped and later cut counts
        // as cut.
        if (!state.cut) {
            ++order.summary.skipped;
            continue;
        }
        ++order.summary.cut;
        widen(order.firstCutMs, order.lastCutMs, state.firstCutMs, state.lastCutMs);
        // A position counts once, in the hour of its first cut: cut at 09:59 and again at 10:05,
        // it belongs to the hour from 09:00.
        ++firstCutsPerHour[state.firstCutMs / MsPerHour];
        if (const std::optional<double> squareMetres = area(it.key(), state))
            order.summary.areaM2 += *squareMetres;
        else
            ++order.summary.unsizedCuts;
    }
    QList<OrderSummary> summaries;
    summaries.reserve(orders.size());
    for (qsizetype i = 0; i < orders.size(); ++i) {
        OrderSummary summary = orders[i].summary;
        summary.orderName = m_orderNames[i];
        summary.firstCut = timeOrNone(orders[i].firstCutMs);
        summary.lastCut = timeOrNone(orders[i].lastCutMs);
        summaries.append(summary);
    }
    QMap<QDateTime, int> hours;
    // Multiplying back gives the start of the hour, and the QMap puts the hours in order.
    for (auto it = firstCutsPerHour.cbegin(); it != firstCutsPerHour.cend(); ++it)
        hours.insert(recordedTime(it.key() * MsPerHour), it.value());

    QList<StationTotals> stations(m_stationNames.size());
    QList<qint64> lastCuts(m_stationNames.size(), -1);
    for (auto it = m_perStation.cbegin(); it != m_perStation.cend(); ++it) {
        const State &state = it.value();
        // A station with skips only keeps its zero output and a last cut of -1, yet still appears
        // in the result.
        if (!state.cut)
            continue;
        Output &output = stations[it.key().station].output;
        ++output.pieces;
        qint64 &last = lastCuts[it.key().station];
        last = std::max(last, state.lastCutMs);
        if (const std::optional<double> squareMetres = area(it.key(), state))
            output.squareMetres += *squareMetres;
        else
            ++output.piecesWithoutSize;
    }
    // Sorts the stations by name. Interning makes the names unique, so no entry replaces another.
    QMap<QString, StationTotals> byName;
    for (qsizetype i = 0; i < stations.size(); ++i) {
        stations[i].station = m_stationNames[i];
        stations[i].lastCut = timeOrNone(lastCuts[i]);
        stations[i].idleMs = idleMs(int(i), idleAfterMs);
        byName.insert(m_stationNames[i], stations[i]);
    }
    return {shiftReportOf(summaries, hours), byName.values()};
}
