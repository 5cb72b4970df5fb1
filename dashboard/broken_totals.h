#pragma once

#include "database/broken_pieces.h"
#include "database/shift_report.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

class StationDatabase;

// The span's broken pieces as the shift report sums them (one line per
// reason), for each station that cut them and for the line.
struct BrokenTotals
{
    QMap<QString, QList<BreakageSummary>> stations;
    QList<BreakageSummary> line;
};

BrokenTotals brokenTotals(const QList<BrokenPiece> &pieces);

// The totals of the pieces marked broken in the span, in one read of the
// few columns they need (the pieces' job lines stay in the database); none
// when columns (database/table_columns.h) show no breakage record.
BrokenTotals readBrokenTotals(StationDatabase &database, const ReportSpan &span, const QSet<QString> &columns);
