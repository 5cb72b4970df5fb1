#include "dashboard/dashboard_view.h"

#include <QHash>
#include <QMap>
#include <optional>

#include <cmath>

namespace {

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

// The positions cut, each once, with its first cut: per station, or for the
// whole line.
QHash<PositionKey, CutEntry> firstCuts(const QList<CutEntry> &entries, bool perStation)
{
    QHash<PositionKey, CutEntry> first;
    first.reserve(entries.size());
    for (const CutEntry &entry : entries) {
        if (entry.outcome != PositionOutcome::Cut)
            continue;
        const PositionKey key{perStation ? entry.station : QString(), entry.orderName, entry.positionNum,
                              qRound64(entry.targetMm * 100)};
        auto it = first.find(key);
        if (it == first.end())
            first.insert(key, entry);
        else if (entry.time < it->time)
            *it = entry;
    }
    return first;
}

void add(Output &output, const std::optional<double> &area)
{
    ++output.pieces;
    if (area)
        output.squareMetres += *area;
    else
        ++output.piecesWithoutSize;
}

} // namespace

DashboardView buildDashboard(const DashboardInputs &inputs)
{
    const PositionSizes sizes(inputs.sizes);
    DashboardView view;
    view.from = inputs.from;
    view.to = inputs.to;

    QMap<QString, Output> byStation;
    QHash<QString, QDateTime> lastCuts;
    for (const CutEntry &entry : inputs.cuts) {
        byStation[entry.station];
        if (entry.outcome == PositionOutcome::Cut) {
            QDateTime &last = lastCuts[entry.station];
            if (!last.isValid() || entry.time > last)
                last = entry.time;
        }
    }
    for (const CutEntry &cut : firstCuts(inputs.cuts, true))
        add(byStation[cut.station], sizes.areaM2(cut));
    for (auto it = byStation.cbegin(); it != byStation.cend(); ++it)
        view.stations.append({it.key(), it.value()});

    for (const ReportedPresence &reported : inputs.stations) {
        const QString &name = reported.presence.station;
        view.cards.append(
            {reported, reported.silentMs >= DashboardView::SilentAfterMs, lastCuts.value(name), byStation.value(name)});
    }

    QHash<QString, Output> byOrder;
    view.cutsPerHour = QList<int>(24, 0);
    for (const CutEntry &cut : firstCuts(inputs.cuts, false)) {
        const std::optional<double> area = sizes.areaM2(cut);
        add(view.line, area);
        add(byOrder[cut.orderName], area);
        if (cut.time.isValid())
            ++view.cutsPerHour[cut.time.time().hour()];
    }
    view.report = summariseCuts(inputs.cuts);
    for (const OrderSummary &summary : std::as_const(view.report.orders))
        view.orders.append({summary, byOrder.value(summary.orderName)});
    return view;
}
