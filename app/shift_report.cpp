/*
 * Turns entries of the cut record into counts for each order and renders them as text.
 * summariseCuts groups the entries by order name and adds a total. reportLines then makes the rows
 * that both the CSV and the terminal table use, so the two show the same cells. The date functions
 * turn typed dates into the span of time to read.
 */
#include "app/shift_report.h"

#include "core/csv_table.h"

#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

struct OrderCuts
{
    int positions = 0;
    // Sets, so that a position recorded twice counts once.
    QSet<QPair<int, qint64>> cut;
    QSet<QPair<int, qint64>> skipped;
    QDateTime firstCut;
    QDateTime lastCut;
};

// The position's identity within its order: number and target to a hundredth.
QPair<int, qint64> positionKey(const CutEntry &entry)
{
    // Whole hundredths compare exactly where doubles might not: 1250.004 and 1250.0 both give
    // 125000, 1250.01 gives 125001.
    return {entry.positionNum, qRound64(entry.targetMm * 100)};
}

void widen(QDateTime &first, QDateTime &last, const QDateTime &time)
{
    // An invalid time moves neither end, so an order without cuts leaves the total's times alone.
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

} // namespace

ShiftReport summariseCuts(const QList<CutEntry> &entries)
{
    // The map is sorted by key, so the orders come out by name, not in the order of the entries.
    QMap<QString, OrderCuts> byOrder;
    for (const CutEntry &entry : entries) {
        OrderCuts &order = byOrder[entry.orderName];
        // Entries of one order may carry different counts; the largest stands, so 12 and then 15
        // give 15.
        order.positions = std::max(order.positions, entry.orderPositions);
        if (entry.outcome == PositionOutcome::Cut) {
            order.cut.insert(positionKey(entry));
            widen(order.firstCut, order.lastCut, entry.time);
        } else {
            order.skipped.insert(positionKey(entry));
        }
    }
    ShiftReport report;
    report.total.orderName = QStringLiteral("Итого");
    for (auto it = byOrder.cbegin(); it != byOrder.cend(); ++it) {
        const OrderCuts &cuts = it.value();
        // A position both skipped and cut counts as cut, whichever came first: skipped 3 and 5
        // with 5 cut leaves one skipped.
        const int skippedOnly = int(std::count_if(cuts.skipped.cbegin(), cuts.skipped.cend(),
                                                  [&cuts](const auto &key) { return !cuts.cut.contains(key); }));
        const OrderSummary summary{it.key(),    cuts.positions, int(cuts.cut.size()),
                                   skippedOnly, cuts.firstCut,  cuts.lastCut};
        report.orders << summary;
        report.total.positions += summary.positions;
        report.total.cut += summary.cut;
        report.total.skipped += summary.skipped;
        widen(report.total.firstCut, report.total.lastCut, summary.firstCut);
        widen(report.total.firstCut, report.total.lastCut, summary.lastCut);
    }
    return report;
}

std::optional<QDate> parseReportDate(const QString &text)
{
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
    // The last day counts in full, because the span ends where the next day starts: a "to" of
    // 2024-03-05 ends at the start of 2024-03-06.
    return {from ? from->startOfDay() : QDate(1900, 1, 1).startOfDay(),
            to ? to->addDays(1).startOfDay() : QDate(9999, 1, 1).startOfDay()};
}

QStringList reportCaptions()
{
    return {QStringLiteral("Заказ"),     QStringLiteral("Позиций"),    QStringLiteral("Порезано"),
            QStringLiteral("Пропущено"), QStringLiteral("Первый рез"), QStringLiteral("Последний рез")};
}

QStringList reportCells(const OrderSummary &summary)
{
    // The cells must match reportCaptions in order and number: reportText makes one width for each
    // caption, and a further cell would index past them.
    return {summary.orderName,
            QString::number(summary.positions),
            QString::number(summary.cut),
            QString::number(summary.skipped),
            timeText(summary.firstCut),
            timeText(summary.lastCut)};
}

QByteArray reportCsv(const ShiftReport &report)
{
    return csvTable(reportLines(report));
}

QString reportText(const ShiftReport &report)
{
    const QList<QStringList> lines = reportLines(report);
    QList<qsizetype> widths(reportCaptions().size(), 0);
    for (const QStringList &line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    }
    QString text;
    for (const QStringList &line : lines) {
        QStringList cells;
        for (qsizetype i = 0; i < line.size(); ++i)
            cells << (i == 0 ? line[i].leftJustified(widths[i]) : line[i].rightJustified(widths[i]));
        // Trimming drops the padding that an empty last time would leave at the end of the line.
        text += cells.join(QStringLiteral("  ")).trimmed() + u'\n';
    }
    return text;
}

QString noCutsText()
{
    return QStringLiteral("За выбранный период резов нет.");
}
