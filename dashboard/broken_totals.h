#pragma once

#include "database/broken_pieces.h"
#include "database/shift_report.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

class StationDatabase;

// Pieces booked broken, with their area (length times width, when the job
// said the width) and how many for each reason.
struct BrokenOutput
{
    int pieces = 0;
    double squareMetres = 0;
    int piecesWithoutSize = 0;
    QMap<QString, int> reasons;

    void add(const BrokenPiece &piece);
};

// The span's broken pieces by the station that cut them, and the line's.
struct BrokenTotals
{
    QMap<QString, BrokenOutput> stations;
    BrokenOutput line;
};

BrokenTotals brokenTotals(const QList<BrokenPiece> &pieces);

// The totals of the pieces marked broken in the span, in one read of the
// few columns they need (the pieces' job lines stay in the database); none
// when columns (database/table_columns.h) show no breakage record.
BrokenTotals readBrokenTotals(StationDatabase &database, const ReportSpan &span, const QSet<QString> &columns);
