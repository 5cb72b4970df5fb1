/*
 * Turns cut record entries into a shift report and renders it as CSV or terminal text.
 * summariseCuts() sorts the entries by time, gathers them per order in OrderCuts, and hands the
 * finished lines to shiftReportOf(), which adds the totals and the row of hours; a caller with
 * ready sums can start there. Both renderings take their rows from reportLines(), so captions,
 * orders and the total stay the same in each. Nothing here touches the database or keeps state
 * between calls.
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

// Whole hundredths make the target usable as an exact key: 1250.004 and 1250 both give 125000,
// while 1250.01 gives 125001.
PositionKey positionKey(const CutEntry &entry)
{
    return {entry.positionNum, qRound64(entry.targetMm * 100)};
}

// Running sums of one order. The sets make repeated entries of a position collapse into one.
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

// Stretches first..last to take in time. An invalid time changes nothing, and an invalid bound is
// replaced by the first valid time.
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

QDateTime hourOf(const QDateTime &time)
{
    return QDateTime(time.date(), QTime(time.time().hour(), 0));
}

// Every hour from the first cut's to the last cut's, each with its cuts.
QList<HourCuts> hourRow(const QMap<QDateTime, int> &perHour)
{
    QList<HourCuts> hours;
    if (perHour.isEmpty())
        return hours;
    // Steps through the hours rather than the keys, as value() gives 0 for an absent one: cuts at
    // 08:00 and 10:00 yield three entries, with 09:00 at 0.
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
    // QMultiHash keeps equal keys next to each other, so the walk ends at the first other order
    // name.
    for (auto it = m_byOrder.constFind(entry.orderName); it != m_byOrder.cend() && it.key() == entry.orderName; ++it) {
        // Square millimetres to square metres: 1500 long by 800 wide is 1200000 / 1e6 = 1.2.
        if (samePosition({it->num, it->targetMm}, entry.positionNum, entry.targetMm))
            return entry.targetMm * it->widthMm / 1e6;
    }
    return std::nullopt;
}

ShiftReport summariseCuts(const QList<CutEntry> &entries, const QList<PositionSize> &sizes)
{
    const PositionSizes sizesByOrder(sizes);
    // Oldest first, so that a position cut again counts at its first cut.
    QList<CutEntry> byTime = entries;
    // Stable, so entries with the same time keep the order they came in.
    std::stable_sort(byTime.begin(), byTime.end(),
                     [](const CutEntry &a, const CutEntry &b) { return a.time < b.time; });
    QMap<QString, OrderCuts> byOrder;
    QMap<QDateTime, int> firstCutsPerHour;
    for (const CutEntry &entry : byTime) {
        OrderCuts &order = byOrder[entry.orderName];
        // Each entry carries its order's position count; the largest is taken, not the sum, so
        // entries with 10 and 12 give 12.
        order.positions = std::max(order.positions, entry.orderPositions);
        if (entry.outcome != PositionOutcome::Cut) {
            order.skipped.insert(positionKey(entry));
            continue;
        }
        // Done before the repeat check: a position cut at 08:10 and again at 09:40 moves lastCut
        // to 09:40, yet is counted once, in the 08:00 hour.
        widen(order.firstCut, order.lastCut, entry.time);
        if (order.cut.contains(positionKey(entry)))
            continue;
        order.cut.insert(positionKey(entry));
        // A cut without a valid time still counts as cut, but belongs to no hour.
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
        // Decided only now that all entries are in, since a skip may be followed by a cut. Skipped
        // 1 and 2 with cut 2 and 3 gives one skipped and two cut.
        const int skippedOnly = int(std::count_if(cuts.skipped.cbegin(), cuts.skipped.cend(),
                                                  [&cuts](const auto &key) { return !cuts.cut.contains(key); }));
        orders << OrderSummary{it.key(),      cuts.positions, int(cuts.cut.size()), skippedOnly,
                               cuts.firstCut, cuts.lastCut,   cuts.areaM2,          cuts.unsizedCuts};
    }
    return shiftReportOf(orders, firstCutsPerHour);
}

ShiftReport shiftReportOf(QList<OrderSummary> orders, const QMap<QDateTime, int> &firstCutsPerHour)
{
    // Compares by character code, not by the locale's collation.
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
        // Orders that were only skipped have invalid times here, which widen() passes over.
        widen(report.total.firstCut, report.total.lastCut, summary.firstCut);
        widen(report.total.firstCut, report.total.lastCut, summary.lastCut);
    }
    report.orders = std::move(orders);
    report.hours = hourRow(firstCutsPerHour);
    return report;
}

std::optional<QDate> parseReportDate(const QString &text)
{
    // The first format that gives a real date wins; 2024-02-30 fits neither and yields nullopt.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd.MM.yyyy")}) {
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
    // The end is the midnight after the last day, outside the span itself: a last day of
    // 17.01.2024 gives 18.01.2024 00:00. A missing end becomes a far date, so both bounds are
    // always set.
    return {from ? from->startOfDay() : QDate(1900, 1, 1).startOfDay(),
            to ? to->addDays(1).startOfDay() : QDate(9999, 1, 1).startOfDay()};
}

QStringList reportCaptions()
{
    return {QStringLiteral("Заказ"),      QStringLiteral("Позиций"),    QStringLiteral("Порезано"),
            QStringLiteral("Пропущено"),  QStringLiteral("Первый рез"), QStringLiteral("Последний рез"),
            QStringLiteral("Площадь, м²")};
}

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

QByteArray reportCsv(const ShiftReport &report)
{
    return csvTable(reportLines(report));
}

QString reportText(const ShiftReport &report)
{
    const QList<QStringList> lines = reportLines(report);
    // Sized by the captions, so no line may have more cells than there are captions.
    QList<qsizetype> widths(reportCaptions().size(), 0);
    for (const QStringList &line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    }
    QString text;
    for (const QStringList &line : lines) {
        QStringList cells;
        // Names line up on the left, figures and times on the right; trimmed() then drops the
        // padding an empty area cell leaves at the end.
        for (qsizetype i = 0; i < line.size(); ++i)
            cells << (i == 0 ? line[i].leftJustified(widths[i]) : line[i].rightJustified(widths[i]));
        text += cells.join(QStringLiteral("  ")).trimmed() + u'\n';
    }
    if (report.total.unsizedCuts > 0)
        text += unsizedCutsText(report.total.unsizedCuts) + u'\n';
    return text;
}

QString noCutsText()
{
    return QStringLiteral("За выбранный период резов нет.");
}

QString areaText(const OrderSummary &summary)
{
    // Empty means unknown, not zero: 3 cut and 3 unsized shows nothing, 3 cut and 1 unsized shows
    // the area of the other two, and no cuts at all shows a zero area.
    if (summary.cut > 0 && summary.unsizedCuts == summary.cut)
        return {};
    return NumberFormat::fixed(summary.areaM2, 2);
}

QString unsizedCutsText(int count)
{
    return QStringLiteral("В площадь не вошли порезанные позиции, которых нет в загруженном задании: %1.").arg(count);
}

QString reportFileName(const QDate &from, const QDate &to, const QString &suffix)
{
    const QString iso = QStringLiteral("yyyy-MM-dd");
    // A single day is named once; otherwise both ends appear, as in 2024-01-15_2024-01-19.
    const QString days = from == to ? from.toString(iso) : from.toString(iso) + QStringLiteral("_") + to.toString(iso);
    return QStringLiteral("Отчёт о резах ") + days + u'.' + suffix;
}
