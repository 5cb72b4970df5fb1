#include "dashboard/dashboard_view.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <cmath>
#include <tuple>

namespace {

// A position as the shift report tells positions apart: order name, number
// and target to a hundredth of a millimetre.
using PositionKey = std::tuple<QString, int, qint64>;

PositionKey keyOf(const CutEntry &entry)
{
    return {entry.orderName, entry.positionNum, qRound64(entry.targetMm * 100)};
}

// Looks up the width of a cut position by order name and number; the
// length must match too, as a later job may reuse the order name.
class SizeTable
{
public:
    explicit SizeTable(const QList<PositionSize> &sizes)
    {
        for (const PositionSize &size : sizes)
            m_byPosition.insert({size.orderName, size.num}, size);
    }

    // The piece's area in m², or nothing when its position is unknown.
    std::optional<double> area(const CutEntry &entry) const
    {
        const auto found = m_byPosition.equal_range({entry.orderName, entry.positionNum});
        for (auto it = found.first; it != found.second; ++it) {
            if (std::abs(it->lengthMm - entry.targetMm) < 0.01)
                return entry.targetMm * it->widthMm / 1e6;
        }
        return std::nullopt;
    }

private:
    QMultiHash<std::pair<QString, int>, PositionSize> m_byPosition;
};

// The positions cut, each once, with the time of its first cut.
QMap<PositionKey, CutEntry> firstCuts(const QList<CutEntry> &entries)
{
    QMap<PositionKey, CutEntry> first;
    for (const CutEntry &entry : entries) {
        if (entry.outcome != PositionOutcome::Cut)
            continue;
        auto it = first.find(keyOf(entry));
        if (it == first.end())
            first.insert(keyOf(entry), entry);
        else if (entry.time < it->time)
            *it = entry;
    }
    return first;
}

Output outputOf(const QList<CutEntry> &entries, const SizeTable &sizes)
{
    Output output;
    for (const CutEntry &cut : firstCuts(entries)) {
        ++output.pieces;
        if (const std::optional<double> area = sizes.area(cut))
            output.squareMetres += *area;
        else
            ++output.piecesWithoutSize;
    }
    return output;
}

} // namespace

DashboardView buildDashboard(const DashboardInputs &inputs)
{
    const SizeTable sizes(inputs.sizes);
    DashboardView view;
    view.from = inputs.from;
    view.to = inputs.to;

    QMap<QString, QList<CutEntry>> byStation;
    QMap<QString, QList<CutEntry>> byOrder;
    for (const CutEntry &entry : inputs.cuts) {
        byStation[entry.station].append(entry);
        byOrder[entry.orderName].append(entry);
    }
    for (auto it = byStation.cbegin(); it != byStation.cend(); ++it)
        view.stations.append({it.key(), outputOf(it.value(), sizes)});

    for (const ReportedPresence &reported : inputs.stations) {
        StationCard card{reported, reported.silentMs >= DashboardView::SilentAfterMs, {}, {}};
        for (const CutEntry &entry : byStation.value(reported.presence.station)) {
            if (entry.outcome == PositionOutcome::Cut && (!card.lastCut.isValid() || entry.time > card.lastCut))
                card.lastCut = entry.time;
        }
        for (const StationOutput &station : std::as_const(view.stations)) {
            if (station.station == reported.presence.station)
                card.output = station.output;
        }
        view.cards.append(card);
    }

    view.line = outputOf(inputs.cuts, sizes);
    view.report = summariseCuts(inputs.cuts);
    for (const OrderSummary &summary : std::as_const(view.report.orders))
        view.orders.append({summary, outputOf(byOrder.value(summary.orderName), sizes)});

    view.cutsPerHour = QList<int>(24, 0);
    for (const CutEntry &cut : firstCuts(inputs.cuts))
        ++view.cutsPerHour[cut.time.time().hour()];
    return view;
}
