#pragma once

#include "database/cut_record.h"
#include "database/shift_report.h"
#include "database/station_presence.h"

#include <QDate>
#include <QList>
#include <QString>

// What one refresh of the office's page reads from the database.
struct DashboardInputs
{
    QList<ReportedPresence> stations;
    QList<CutEntry> cuts; // of the span asked for, oldest first
    QList<PositionSize> sizes;
    QDate from; // the span's first and last day, as asked
    QDate to;
};

// Pieces cut and their area. A piece whose position is no longer in the job
// tables (a later job replaced it) counts as a piece without an area.
struct Output
{
    int pieces = 0;
    double squareMetres = 0;
    int piecesWithoutSize = 0;
};

struct StationCard
{
    ReportedPresence reported;
    bool silent = false; // no report for SilentAfterMs
    QDateTime lastCut;   // of the span; invalid when none
    Output output;
};

struct StationOutput
{
    QString station;
    Output output;
};

struct OrderRow
{
    OrderSummary summary;
    Output output;
};

// The page's data: a card per station that reports, the output per station
// and for the line, cuts per hour of the day, and the shift report's orders
// (the same summary as Varmet --report, so the totals agree).
struct DashboardView
{
    static constexpr qint64 SilentAfterMs = 30000;

    QDate from;
    QDate to;
    QList<StationCard> cards;
    QList<StationOutput> stations;
    Output line;
    ShiftReport report;
    QList<int> cutsPerHour; // 24 hours; each cut position counts at its first cut
    QList<OrderRow> orders;
};

DashboardView buildDashboard(const DashboardInputs &inputs);
