#pragma once

#include "dashboard/broken_totals.h"
#include "dashboard/cut_totals.h"
#include "dashboard/idle_setting.h"
#include "dashboard/station_order_cuts.h"
#include "database/shift_report.h"
#include "database/station_presence.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

// What one refresh of the office's page reads from the database.
struct DashboardInputs
{
    QList<ReportedPresence> stations;
    CutTotals totals; // of the span asked for
    QDate from;       // the span's first and last day, as asked
    QDate to;
    // Each station's own cuts of the order its row names, over the whole record.
    QHash<QString, StationOrderCuts> orderCuts;
    qint64 idleAfterMs = DefaultIdleMinutes * 60000LL;
    BrokenTotals broken = {}; // pieces booked broken in the span
};

// What a card says first about its station, the first that holds of: no
// report for SilentAfterMs; no job and no order; no order; its order cut
// whole; no cut for the idle threshold; cutting.
enum class CardState
{
    Silent,
    NoJob,
    NoOrder,
    Done,
    Idle,
    Cutting,
};

struct StationCard
{
    ReportedPresence reported;
    bool silent = false; // no report for SilentAfterMs
    QDateTime lastCut;   // of the span; invalid when none
    Output output;
    QList<BreakageSummary> broken; // of the pieces it cut, booked broken in the span
    CardState state = CardState::Cutting;
    QString jobName; // the job's folder, as the station's own title names the job
    int cut = 0;     // positions of its order this station cut, from the cut record
    // Since its last cut while its order is not cut whole (-1 when it is, or
    // when the station has no cut to count from).
    qint64 standingMs = -1;
};

// The page's data: a card per station that reports, the output per station
// and for the line, cuts per hour of the day, and the shift report's orders
// with their areas (the same summary as Varmet --report, so the totals agree).
// The line's output is the sum of the stations': a piece two stations cut is
// two pieces, while the orders count each position once.
struct DashboardView
{
    static constexpr qint64 SilentAfterMs = 30000;

    QDate from;
    QDate to;
    QList<StationCard> cards;
    // With the idle time of the span: the gaps between cuts, and the time a
    // station now stands idle on its order, up to the span's end.
    QList<StationTotals> stations;
    Output line;
    // Pieces booked broken in the span, by the station that cut them (every
    // such station has its row in stations) and the line's.
    BrokenTotals broken;
    ShiftReport report;
    QList<int> cutsPerHour; // 24 hours; each cut position counts at its first cut
};

DashboardView buildDashboard(const DashboardInputs &inputs);
