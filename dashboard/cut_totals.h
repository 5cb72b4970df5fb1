#pragma once

#include "database/shift_report.h"

#include <QDateTime>
#include <QList>
#include <QString>

class StationDatabase;

// Pieces cut and their area. A piece whose position is no longer in the job
// tables (a later job replaced it) counts as a piece without an area.
struct Output
{
    int pieces = 0;
    double squareMetres = 0;
    int piecesWithoutSize = 0;
};

// One station's output over the span: each position it cut counts once, at
// its first cut there, whichever other station also cut it.
struct StationTotals
{
    QString station;
    Output output;
    QDateTime lastCut; // invalid when the station only skipped
};

// The span's cut record summed: the shift report with the loaded job's areas
// (what summariseCuts makes of the same rows), and each station that wrote a
// row, by name.
struct CutTotals
{
    ShiftReport report;
    QList<StationTotals> stations;
};

// Sums a span of the cut record inside the database, so that a month of
// cuts crosses to the page as a row per order and hour and per station,
// not a row per cut. The engine sorts a text at its declared length, so
// names are grouped as texts cut to the span's longest name; the reader
// keeps that length from one refresh to the next and reads again, longer,
// when a name did not fit.
class CutTotalsReader
{
public:
    // Throws StationError when the database fails.
    CutTotals read(StationDatabase &database, const ReportSpan &span);

private:
    int m_orderNameLength = 16;
    int m_stationNameLength = 16;
};
