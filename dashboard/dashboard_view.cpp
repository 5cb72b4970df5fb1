/*
 * Turns what one refresh read into the page's data: the totals are copied in first, because the
 * line output, the station cards and the chart are all derived from those copies.
 */
#include "dashboard/dashboard_view.h"

#include <algorithm>

DashboardView buildDashboard(const DashboardInputs &inputs)
{
    DashboardView view;
    view.from = inputs.from;
    view.to = inputs.to;
    view.report = inputs.totals.report;
    view.stations = inputs.totals.stations;
    const OrderSummary &total = view.report.total;
    view.line = {total.cut, total.areaM2, total.unsizedCuts};

    for (const ReportedPresence &reported : inputs.stations) {
        const QString &name = reported.presence.station;
        const auto own = std::find_if(view.stations.cbegin(), view.stations.cend(),
                                      [&name](const StationTotals &station) { return station.station == name; });
        // A station that reports but has no rows in the span keeps an invalid last cut and zero
        // output.
        StationCard card{reported, reported.silentMs >= DashboardView::SilentAfterMs, {}, {}};
        if (own != view.stations.cend()) {
            card.lastCut = own->lastCut;
            card.output = own->output;
        }
        view.cards.append(card);
    }

    // The report's hours run over days; the chart shows the hours of the day.
    view.cutsPerHour = QList<int>(24, 0);
    // With 3 cuts at 14:00 on one day and 5 at 14:00 on the next, entry 14 becomes 8.
    for (const HourCuts &hour : std::as_const(view.report.hours))
        view.cutsPerHour[hour.hour.time().hour()] += hour.cuts;
    return view;
}
