#include "dashboard/dashboard_view.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

CardState stateOf(const StationCard &card, qint64 idleAfterMs)
{
    const StationPresence &presence = card.reported.presence;
    if (card.silent)
        return CardState::Silent;
    if (presence.orderName.isEmpty() && presence.jobFile.isEmpty())
        return CardState::NoJob;
    if (presence.orderName.isEmpty() || presence.orderPositions <= 0)
        return CardState::NoOrder;
    if (card.cut >= presence.orderPositions)
        return CardState::Done;
    return card.standingMs >= idleAfterMs ? CardState::Idle : CardState::Cutting;
}

QString jobNameOf(const QString &jobFile)
{
    return jobFile.isEmpty() ? QString() : QFileInfo(jobFile).absoluteDir().dirName();
}

} // namespace

DashboardView buildDashboard(const DashboardInputs &inputs)
{
    DashboardView view;
    view.from = inputs.from;
    view.to = inputs.to;
    view.report = inputs.totals.report;
    view.stations = inputs.totals.stations;
    view.broken = inputs.broken;
    // The page's CSV is the report's, its breakage table included.
    view.report.breakage = view.broken.line;
    // A piece cut before the span and found broken in it still counts to
    // the station that cut it.
    for (auto station = view.broken.stations.cbegin(); station != view.broken.stations.cend(); ++station) {
        if (std::none_of(view.stations.cbegin(), view.stations.cend(),
                         [&station](const StationTotals &totals) { return totals.station == station.key(); }))
            view.stations.append({station.key(), {}, {}, 0});
    }
    const qint64 spanEndMs = recordedTimeMs(inputs.to.addDays(1).startOfDay());

    for (const ReportedPresence &reported : inputs.stations) {
        const QString &name = reported.presence.station;
        const auto own = std::find_if(view.stations.begin(), view.stations.end(),
                                      [&name](const StationTotals &station) { return station.station == name; });
        StationCard card;
        card.reported = reported;
        card.silent = reported.silentMs >= DashboardView::SilentAfterMs;
        if (own != view.stations.end()) {
            card.lastCut = own->lastCut;
            card.output = own->output;
        }
        card.broken = view.broken.stations.value(name);
        card.jobName = jobNameOf(reported.presence.jobFile);
        const StationOrderCuts orderCuts = inputs.orderCuts.value(name);
        card.cut = orderCuts.positionsCut;
        // The last cut at all: of its order, or of the span when the span
        // runs to now (an order just loaded has none of its own yet).
        QDateTime lastCut = orderCuts.lastCut;
        if (inputs.to >= reported.readAt.date() && card.lastCut.isValid() &&
            (!lastCut.isValid() || card.lastCut > lastCut))
            lastCut = card.lastCut;
        const qint64 nowMs = recordedTimeMs(reported.readAt);
        if (lastCut.isValid() && card.cut < reported.presence.orderPositions)
            card.standingMs = std::max<qint64>(0, nowMs - recordedTimeMs(lastCut));
        card.state = stateOf(card, inputs.idleAfterMs);
        // Standing now after the span's last cut: idle of the span up to its end.
        if (card.state == CardState::Idle && own != view.stations.end() && lastCut == own->lastCut)
            own->idleMs += std::min(nowMs, spanEndMs) - recordedTimeMs(lastCut);
        view.cards.append(card);
    }

    for (const StationTotals &station : std::as_const(view.stations)) {
        view.line.pieces += station.output.pieces;
        view.line.squareMetres += station.output.squareMetres;
        view.line.piecesWithoutSize += station.output.piecesWithoutSize;
    }

    // The report's hours run over days; the chart shows the hours of the day.
    view.cutsPerHour = QList<int>(24, 0);
    for (const HourCuts &hour : std::as_const(view.report.hours))
        view.cutsPerHour[hour.hour.time().hour()] += hour.cuts;
    return view;
}
