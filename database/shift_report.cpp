/*
 * Turns cut entries and broken pieces into a shift report, and the report into table cells,
 * aligned text, CSV and short sentences. summariseCuts gathers the entries per order and hands the
 * finished lines to shiftReportOf, which sorts them, sums the total and fills the row of hours.
 * Breakage is summed apart, by reason, and the caller puts it into the report. The text and CSV
 * outputs build on the same caption and cell functions, so a column changed there changes in both.
 * Nothing here reads the database.
 */
#include "database/shift_report.h"

#include "core/csv_table.h"
#include "core/number_format.h"

#include <QMap>
#include <QMultiHash>
#include <QSet>

#include <algorithm>

namespace {

// The position's identity within its order: number and target to a hundredth.
using PositionKey = QPair<int, qint64>;

PositionKey positionKey(const CutEntry &entry)
{
    // Rounded to a whole number so that two readings of one length compare equal: 1250.5 and
    // 1250.501 both give 125050.
    return {entry.positionNum, qRound64(entry.targetMm * 100)};
}

// Running sums of one order while its entries are walked. A position may stand in both cut and
// skipped; the overlap is taken out when the order's line is made.
struct OrderCuts
{
    int positions = 0;
    QSet<PositionKey> cut;
    QSet<PositionKey> skipped;
    QDateTime firstCut;
    QDateTime lastCut;
    double areaM2 = 0;
    int unsizedCuts = 0;
};

// Stretches the range first..last to take in time. An invalid time changes nothing, and an invalid
// end takes the first valid time it meets.
void widen(QDateTime &first, QDateTime &last, const QDateTime &time)
{
    if (!time.isValid())
        return;
    if (!first.isValid() || time < first)
        first = time;
    if (!last.isValid() || time > last)
        last = time;
}

QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

QList<QStringList> reportLines(const ShiftReport &report)
{
    QList<QStringList> lines{reportCaptions()};
    for (const OrderSummary &order : report.orders)
        lines << reportCells(order);
    lines << reportCells(report.total);
    return lines;
}

QList<QStringList> breakageLines(const QList<BreakageSummary> &breakage)
{
    QList<QStringList> lines{breakageCaptions()};
    for (const BreakageSummary &line : breakage)
        lines << breakageCells(line);
    lines << breakageCells(breakageTotal(breakage));
    return lines;
}

// Columns padded to their widest cell, the first to the left and the
// figures to the right.
QString alignedText(const QList<QStringList> &lines)
{
    QList<qsizetype> widths;
    for (const QStringList &line : lines) {
        // Lines may differ in length: the list of widths grows to the longest line, and new
        // columns start at 0.
        widths.resize(std::max(widths.size(), line.size()), 0);
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    }
    QString text;
    for (const QStringList &line : lines) {
        QStringList cells;
        for (qsizetype i = 0; i < line.size(); ++i)
            cells << (i == 0 ? line[i].leftJustified(widths[i]) : line[i].rightJustified(widths[i]));
        // An empty last cell is nothing but padding here; trimming keeps it from ending the line
        // in spaces.
        text += cells.join(QStringLiteral("  ")).trimmed() + u'\n';
    }
    return text;
}

// An area in square metres; empty when none of the pieces it sums had a size.
QString areaCell(double areaM2, int pieces, int unsized)
{
    // With 3 pieces, all 3 unsized, the cell is blank, as a zero would read as a measured area.
    // With 2 of 3 unsized the one known area is shown, and with no pieces at all the sum of 0 is
    // shown.
    if (pieces > 0 && unsized == pieces)
        return {};
    return NumberFormat::fixed(areaM2, 2);
}

// One reason's or the total's share of the window's breakage line. A
// figure keeps its unit on its line when the line wraps.
QString breakageFigures(const BreakageSummary &summary)
{
    QString text = QStringLiteral("%1\u00A0шт.").arg(summary.pieces);
    const QString area = areaCell(summary.areaM2, summary.pieces, summary.unsizedPieces);
    if (!area.isEmpty())
        text += QStringLiteral(", ") + area + QStringLiteral("\u00A0м²");
    if (summary.unsizedPieces > 0)
        text += QStringLiteral(" (без\u00A0ширины\u00A0%1)").arg(summary.unsizedPieces);
    return text;
}

QDateTime hourOf(const QDateTime &time)
{
    // Cuts at 14:05 and 14:37 both give 14:00, and so share one key in the hourly count.
    return QDateTime(time.date(), QTime(time.time().hour(), 0));
}

// Every hour from the first cut's to the last cut's, each with its cuts.
QList<HourCuts> hourRow(const QMap<QDateTime, int> &perHour)
{
    QList<HourCuts> hours;
    if (perHour.isEmpty())
        return hours;
    // The map holds just the hours that had cuts; value() gives 0 for the others. Cuts at 08:00
    // and 11:00 make four entries, the middle two with 0.
    for (QDateTime hour = perHour.firstKey(); hour <= perHour.lastKey(); hour = hour.addSecs(3600))
        hours.append({hour, perHour.value(hour)});
    return hours;
}

} // namespace

PositionSizes::PositionSizes(const QList<PositionSize> &sizes)
{
    for (const PositionSize &size : sizes)
        m_byOrder.insert(size.orderName, size);
}

std::optional<double> PositionSizes::areaM2(const CutEntry &entry) const
{
    // One order name holds many positions, which the hash keeps next to each other, so the walk
    // ends where the key changes. An unknown order starts at cend() and falls through to nullopt.
    for (auto it = m_byOrder.constFind(entry.orderName); it != m_byOrder.cend() && it.key() == entry.orderName; ++it) {
        // Square millimetres to square metres: 1200 by 800 mm is 960000 / 1e6 = 0.96.
        if (samePosition({it->num, it->targetMm}, entry.positionNum, entry.targetMm))
            return entry.targetMm * it->widthMm / 1e6;
    }
    return std::nullopt;
}

// Walks the entries once in time order, collecting per order and per hour, then makes one line for
// each order. An order that was only skipped still gets a line, with no cut times and no area.
ShiftReport summariseCuts(const QList<CutEntry> &entries, const QList<PositionSize> &sizes)
{
    const PositionSizes sizesByOrder(sizes);
    // Oldest first, so that a position cut again counts at its first cut.
    QList<CutEntry> byTime = entries;
    std::stable_sort(byTime.begin(), byTime.end(),
                     [](const CutEntry &a, const CutEntry &b) { return a.time < b.time; });
    QMap<QString, OrderCuts> byOrder;
    QMap<QDateTime, int> firstCutsPerHour;
    for (const CutEntry &entry : byTime) {
        OrderCuts &order = byOrder[entry.orderName];
        // Entries of one order may carry different position counts; the largest one stands.
        order.positions = std::max(order.positions, entry.orderPositions);
        if (entry.outcome != PositionOutcome::Cut) {
            order.skipped.insert(positionKey(entry));
            continue;
        }
        // Done before the check for a repeated cut, so cutting a position again still moves the
        // order's last cut time, though it adds nothing to the count, the area or the hours.
        widen(order.firstCut, order.lastCut, entry.time);
        if (order.cut.contains(positionKey(entry)))
            continue;
        order.cut.insert(positionKey(entry));
        // A cut without a valid time counts for its order but belongs to no hour, so the hours can
        // add up to less than the total.
        if (entry.time.isValid())
            ++firstCutsPerHour[hourOf(entry.time)];
        if (const std::optional<double> area = sizesByOrder.areaM2(entry))
            order.areaM2 += *area;
        else
            ++order.unsizedCuts;
    }
    QList<OrderSummary> orders;
    for (auto it = byOrder.cbegin(); it != byOrder.cend(); ++it) {
        const OrderCuts &cuts = it.value();
        // With positions 1 and 2 skipped and 2 and 3 cut, the line shows 2 cut and 1 skipped,
        // since position 2 was cut in the end.
        const int skippedOnly = int(std::count_if(cuts.skipped.cbegin(), cuts.skipped.cend(),
                                                  [&cuts](const auto &key) { return !cuts.cut.contains(key); }));
        orders << OrderSummary{it.key(),      cuts.positions, int(cuts.cut.size()), skippedOnly,
                               cuts.firstCut, cuts.lastCut,   cuts.areaM2,          cuts.unsizedCuts};
    }
    return shiftReportOf(orders, firstCutsPerHour);
}

// Takes the orders by value, so sorting and moving them leaves the caller's list alone. The
// breakage list stays empty for the caller to fill.
ShiftReport shiftReportOf(QList<OrderSummary> orders, const QMap<QDateTime, int> &firstCutsPerHour)
{
    std::sort(orders.begin(), orders.end(),
              [](const OrderSummary &a, const OrderSummary &b) { return a.orderName < b.orderName; });
    ShiftReport report;
    report.total.orderName = QStringLiteral("Итого");
    for (const OrderSummary &summary : std::as_const(orders)) {
        report.total.positions += summary.positions;
        report.total.cut += summary.cut;
        report.total.skipped += summary.skipped;
        report.total.areaM2 += summary.areaM2;
        report.total.unsizedCuts += summary.unsizedCuts;
        // An order without cuts has invalid times, which widen passes over, so it cannot disturb
        // the total's first and last cut.
        widen(report.total.firstCut, report.total.lastCut, summary.firstCut);
        widen(report.total.firstCut, report.total.lastCut, summary.lastCut);
    }
    report.orders = std::move(orders);
    report.hours = hourRow(firstCutsPerHour);
    return report;
}

QList<BreakageSummary> summariseBreakage(const QList<BrokenPiece> &pieces, const QString &cutBy)
{
    QMap<QString, BreakageSummary> byReason;
    for (const BrokenPiece &piece : pieces) {
        if (!cutBy.isEmpty() && piece.station != cutBy)
            continue;
        // Pieces with an empty or blank reason share one line under a caption of their own, so
        // they still count in the total.
        const QString reason = piece.reason.trimmed().isEmpty() ? QStringLiteral("Без причины") : piece.reason;
        BreakageSummary &line = byReason[reason];
        line.reason = reason;
        ++line.pieces;
        // A width of zero or less means the size is unknown: the piece is counted, but its area is
        // not.
        if (piece.widthMm > 0)
            line.areaM2 += piece.targetMm * piece.widthMm / 1e6;
        else
            ++line.unsizedPieces;
    }
    // The map gives them by reason; the stable sort keeps that among equals.
    QList<BreakageSummary> lines = byReason.values();
    std::stable_sort(lines.begin(), lines.end(),
                     [](const BreakageSummary &a, const BreakageSummary &b) { return a.pieces > b.pieces; });
    return lines;
}

BreakageSummary breakageTotal(const QList<BreakageSummary> &breakage)
{
    BreakageSummary total{QStringLiteral("Итого")};
    for (const BreakageSummary &line : breakage) {
        total.pieces += line.pieces;
        total.areaM2 += line.areaM2;
        total.unsizedPieces += line.unsizedPieces;
    }
    return total;
}

std::optional<QDate> parseReportDate(const QString &text)
{
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd.MM.yyyy")}) {
        // The whole text must fit the format and name a real day: 30.02.2024 fits neither attempt
        // and gives nullopt.
        const QDate date = QDate::fromString(text.trimmed(), format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

QString reportDateError(const QString &text)
{
    return QStringLiteral("Дата не распознана: «%1» (нужна ГГГГ-ММ-ДД или ДД.ММ.ГГГГ)").arg(text);
}

ReportSpan reportSpan(const std::optional<QDate> &from, const std::optional<QDate> &to)
{
    // The end is the start of the day after to, so that the last day is covered in full: to =
    // 17.01.2024 gives 18.01.2024 00:00. A missing end becomes a far date, so the database query
    // needs no special case.
    return {from ? from->startOfDay() : QDate(1900, 1, 1).startOfDay(),
            to ? to->addDays(1).startOfDay() : QDate(9999, 1, 1).startOfDay()};
}

QStringList reportCaptions()
{
    return {QStringLiteral("Заказ"),      QStringLiteral("Позиций"),    QStringLiteral("Порезано"),
            QStringLiteral("Пропущено"),  QStringLiteral("Первый рез"), QStringLiteral("Последний рез"),
            QStringLiteral("Площадь, м²")};
}

// The cells stand in the order of reportCaptions; a column added or moved in one must be changed
// in the other as well.
QStringList reportCells(const OrderSummary &summary)
{
    return {summary.orderName,
            QString::number(summary.positions),
            QString::number(summary.cut),
            QString::number(summary.skipped),
            timeText(summary.firstCut),
            timeText(summary.lastCut),
            areaText(summary)};
}

QStringList breakageCaptions()
{
    return {QStringLiteral("Бой, причина"), QStringLiteral("Штук"), QStringLiteral("Площадь, м²"),
            QStringLiteral("Без ширины")};
}

// Same column order as breakageCaptions. The total from breakageTotal goes through here too, as it
// is an ordinary summary.
QStringList breakageCells(const BreakageSummary &summary)
{
    return {summary.reason, QString::number(summary.pieces),
            areaCell(summary.areaM2, summary.pieces, summary.unsizedPieces), QString::number(summary.unsizedPieces)};
}

QByteArray reportCsv(const ShiftReport &report)
{
    QList<QStringList> lines = reportLines(report);
    // The empty QStringList goes in as one line without cells, while the breakage lines are
    // appended one by one.
    if (!report.breakage.isEmpty())
        lines << QStringList() << breakageLines(report.breakage);
    return csvTable(lines);
}

QString reportText(const ShiftReport &report)
{
    QString text;
    // A span can have broken pieces but no cuts, so the breakage below is added in either case.
    // The two tables are aligned separately, each to its own widths.
    if (report.orders.isEmpty()) {
        text = noCutsText() + u'\n';
    } else {
        text = alignedText(reportLines(report));
        if (report.total.unsizedCuts > 0)
            text += unsizedCutsText(report.total.unsizedCuts) + u'\n';
    }
    if (!report.breakage.isEmpty())
        text += u'\n' + alignedText(breakageLines(report.breakage));
    return text;
}

QString noCutsText()
{
    return QStringLiteral("За выбранный период резов нет.");
}

QString areaText(const OrderSummary &summary)
{
    // Cut positions are the pieces here, so an order that was only skipped shows a zero area and
    // not a blank.
    return areaCell(summary.areaM2, summary.cut, summary.unsizedCuts);
}

QString unsizedCutsText(int count)
{
    return QStringLiteral("В площадь не вошли порезанные позиции, которых нет в загруженном задании: %1.").arg(count);
}

QString breakageLine(const QList<BreakageSummary> &breakage)
{
    QStringList reasons;
    for (const BreakageSummary &line : breakage)
        reasons << line.reason + QStringLiteral(": ") + breakageFigures(line);
    // The total comes first, then the reasons in the order given, which summariseBreakage makes
    // most pieces first.
    return QStringLiteral("Бой: ") + breakageFigures(breakageTotal(breakage)) + QStringLiteral(" — ") +
           reasons.join(QStringLiteral("; ")) + u'.';
}

QString reportFileName(const QDate &from, const QDate &to, const QString &suffix)
{
    const QString iso = QStringLiteral("yyyy-MM-dd");
    // A single day is named once, a longer span as 2024-01-01_2024-01-17. The suffix is passed
    // without its dot.
    const QString days = from == to ? from.toString(iso) : from.toString(iso) + QStringLiteral("_") + to.toString(iso);
    return QStringLiteral("Отчёт о резах ") + days + u'.' + suffix;
}
