#pragma once

#include "database/cut_record.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One order's line of the shift report: its positions, how many of them were
// cut and how many only skipped, and when its first and last cut were.
struct OrderSummary
{
    QString orderName;
    int positions = 0;
    int cut = 0;
    int skipped = 0;
    QDateTime firstCut;
    QDateTime lastCut;
};

// The report over a span of the cut record: one line per order by name and
// the totals. A position cut more than once counts once; a position skipped
// and later cut counts as cut.
struct ShiftReport
{
    QList<OrderSummary> orders;
    OrderSummary total;
};

ShiftReport summariseCuts(const QList<CutEntry> &entries);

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

// The report as a CSV file (core/csv_table.h).
QByteArray reportCsv(const ShiftReport &report);

// The report as aligned text lines for a terminal.
QString reportText(const ShiftReport &report);

// What a span without cuts says.
QString noCutsText();
