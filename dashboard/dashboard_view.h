#pragma once

#include "dashboard/cut_totals.h"
#include "database/shift_report.h"
#include "database/station_presence.h"

#include <QDate>
#include <QList>
#include <QString>

// What one refresh of the office's page reads from the database.
struct DashboardInputs
{
    QList<ReportedPresence> stations;
    CutTotals totals; // of the span asked for
    QDate from;       // the span's first and last day, as asked
    QDate to;
};

struct StationCard
{
    ReportedPresence reported;
    bool silent = false; // no report for SilentAfterMs
    QDateTime lastCut;   // of the span; invalid when none
    Output output;
};

// The page's data: a card per station that reports, the output per station
// and for the line, cuts per hour of the day, and the shift report's orders
// with their areas (the same summary as Varmet --report, so the totals agree).
struct DashboardView
{
    static constexpr qint64 SilentAfterMs = 30000;

    QDate from;
    QDate to;
    QList<StationCard> cards;
    QList<StationTotals> stations;
    Output line;
    ShiftReport report;
    QList<int> cutsPerHour; // 24 hours; each cut position counts at its first cut
};

DashboardView buildDashboard(const DashboardInputs &inputs);
