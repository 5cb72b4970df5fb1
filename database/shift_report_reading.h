#pragma once

#include "database/shift_report.h"

class StationDatabase;

// The sizes of every position of the loaded job (live orders only).
QList<PositionSize> readPositionSizes(StationDatabase &database);

// The report over span from the cut record, with the areas the loaded job
// gives, and the pieces marked broken in span that cutBy cut (every
// station's when empty): a station's report counts its own pieces, also
// when another station found them broken. Throws StationError when the
// database fails.
ShiftReport readShiftReport(StationDatabase &database, const ReportSpan &span, const QString &cutBy = {});
