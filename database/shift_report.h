#pragma once

#include "database/broken_pieces.h"
#include "database/cut_record.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMultiHash>
#include <QString>
#include <QStringList>

#include <optional>

// One order's line of the shift report: its positions, how many of them were
// cut and how many only skipped, when its first and last cut were, and the
// glass area cut. The cut record keeps no widths: a cut position whose size
// the loaded job does not give adds nothing to the area and is counted in
// unsizedCuts instead.
struct OrderSummary
{
    QString orderName;
    int positions = 0;
    int cut = 0;
    int skipped = 0;
    QDateTime firstCut;
    QDateTime lastCut;
    double areaM2 = 0;
    int unsizedCuts = 0;
};

// How many positions were cut in the hour that begins at hour.
struct HourCuts
{
    QDateTime hour;
    int cuts = 0;
};

// The pieces of one reason marked broken, and their glass area. A piece
// whose job gave no width adds nothing to the area and is counted in
// unsizedPieces instead, as a cut without a size is.
struct BreakageSummary
{
    QString reason;
    int pieces = 0;
    double areaM2 = 0;
    int unsizedPieces = 0;
};

// The report over a span of the cut record: one line per order by name, the
// totals, and the cuts per hour from the first cut's hour to the last one's
// (hours without cuts included, so that a pause shows). A position cut more
// than once counts once, at its first cut; a position skipped and later cut
// counts as cut.
struct ShiftReport
{
    QList<OrderSummary> orders;
    OrderSummary total;
    QList<HourCuts> hours;
    // The pieces marked broken in the span, one line per reason, most
    // pieces first; empty when none broke.
    QList<BreakageSummary> breakage;
};

// The broken pieces by reason, most pieces first (then by reason). Only the
// pieces cutBy cut count, wherever they were found broken; every station's
// when cutBy is empty.
QList<BreakageSummary> summariseBreakage(const QList<BrokenPiece> &pieces, const QString &cutBy = {});

// The breakage lines' sum under "Итого".
BreakageSummary breakageTotal(const QList<BreakageSummary> &breakage);

// A position of the loaded job with its size as the job file gives it:
// target length (K1) and width (K2), in millimetres.
struct PositionSize
{
    QString orderName;
    int num = 0;
    double targetMm = 0;
    double widthMm = 0;
};

// The job positions' sizes by order name. The cut record keeps no widths: the
// area of a cut position is its target length times the width of the job
// position of the same order name, number and target; none when the loaded
// job no longer holds it (another job was imported since).
class PositionSizes
{
public:
    explicit PositionSizes(const QList<PositionSize> &sizes);
    std::optional<double> areaM2(const CutEntry &entry) const;

private:
    QMultiHash<QString, PositionSize> m_byOrder;
};

ShiftReport summariseCuts(const QList<CutEntry> &entries, const QList<PositionSize> &sizes = {});

// The report from its orders' lines, in any order, and the count of
// positions whose first cut fell in each hour (keyed by the hour's start,
// local time as recorded): the totals and the row of hours as summariseCuts
// makes them, for a summary summed elsewhere (in the database).
ShiftReport shiftReportOf(QList<OrderSummary> orders, const QMap<QDateTime, int> &firstCutsPerHour);

// A report date as the shop writes it: 2024-01-17 or 17.01.2024.
std::optional<QDate> parseReportDate(const QString &text);
QString reportDateError(const QString &text);

// The span of whole days from..to; either end may be missing (the record's
// beginning, and no end).
struct ReportSpan
{
    QDateTime from;
    QDateTime to;
};
ReportSpan reportSpan(const std::optional<QDate> &from, const std::optional<QDate> &to);

// The column captions and one line's cells, as the table and the CSV file
// show them.
QStringList reportCaptions();
QStringList reportCells(const OrderSummary &summary);

// The breakage table's captions and one line's cells, as the window, the
// printout, the terminal and the CSV file show them.
QStringList breakageCaptions();
QStringList breakageCells(const BreakageSummary &summary);

// The report as a CSV file (core/csv_table.h): the orders' lines and their
// total; then, when pieces broke, an empty line and the breakage table with
// its total, so that a reader of the orders' columns finds them unchanged.
QByteArray reportCsv(const ShiftReport &report);

// The report as aligned text lines for a terminal: the orders' table (or
// that the span had no cuts), then the breakage table when pieces broke.
QString reportText(const ShiftReport &report);

// What a span without cuts says.
QString noCutsText();

// The area as the table shows it, "12,34"; empty when no cut position of
// the line had a size.
QString areaText(const OrderSummary &summary);

// What the report says under the table when cut positions had no size.
QString unsizedCutsText(int count);

// The breakage in one line for the window: the total, then each reason.
QString breakageLine(const QList<BreakageSummary> &breakage);

// The file name a saved report is offered under: the days it covers.
QString reportFileName(const QDate &from, const QDate &to, const QString &suffix);
