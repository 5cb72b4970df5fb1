/*
 * Turns a shift report into two lists of bars and paints such a list as a titled chart. The list
 * builders settle caption, height and written value of a bar, so the painting knows nothing of
 * reports. drawBarChart works from the given painter, rectangle and bars alone and takes its
 * spacing from the font's line height, which makes it usable for a widget as well as an image.
 * BarChartView keeps the last title and bars it was given and repaints from them.
 */
#include "app/shift_report_chart.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor barColour(46, 96, 160);

} // namespace

QString hourChartTitle()
{
    return QStringLiteral("Резов в час");
}

QList<ChartBar> hourBars(const ShiftReport &report)
{
    QList<ChartBar> bars;
    for (const HourCuts &hour : report.hours)
        bars.append({hour.hour.toString(QStringLiteral("HH:00")), double(hour.cuts), QString::number(hour.cuts)});
    return bars;
}

QString areaChartTitle()
{
    return QStringLiteral("Площадь по заказам, м²");
}

QList<ChartBar> areaBars(const ShiftReport &report)
{
    QList<ChartBar> bars;
    for (const OrderSummary &order : report.orders)
        bars.append({order.orderName, order.areaM2, areaText(order)});
    return bars;
}

void drawBarChart(QPainter &painter, const QRectF &area, const QString &title, const QList<ChartBar> &bars)
{
    const QFontMetricsF metrics(painter.font());
    const qreal line = metrics.height();
    painter.drawText(QRectF(area.left(), area.top(), area.width(), line), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (bars.isEmpty())
        return;
    // Title, the values above the tallest bar, the bars, the captions.
    const QRectF plot(area.left(), area.top() + 2 * line, area.width(), area.height() - 3 * line);
    // An area of three text lines or less has no height left for bars, so it shows the title
    // alone.
    if (plot.height() <= 0)
        return;
    // A few bars stay bars, not walls: a slot is at most four lines wide.
    const qreal slot = std::min(plot.width() / qreal(bars.size()), 4 * line);
    qreal widestCaption = 0;
    for (const ChartBar &bar : bars)
        widestCaption = std::max(widestCaption, metrics.horizontalAdvance(bar.caption));
    // Every step-th caption, so that long names or many hours do not overlap;
    // a caption wider than a few slots is shortened instead.
    const qreal captionSpace = std::min(widestCaption + metrics.averageCharWidth(), std::max(slot, plot.width() / 4));
    // With 24 bars on a plot 600 wide and a 20 high line, a slot is 25. A widest caption of 40
    // plus a character of 8 needs 48, so step is 2 and every second bar gets a caption.
    const auto step = qsizetype(std::ceil(captionSpace / slot));
    // The list is not empty here, so the iterator can be dereferenced.
    const double highest = std::max_element(bars.cbegin(), bars.cend(), [](const ChartBar &a, const ChartBar &b) {
                               return a.value < b.value;
                           })->value;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const ChartBar &bar = bars[i];
        const qreal left = plot.left() + slot * qreal(i);
        // If no value is above zero there is nothing to scale by: the bars get no height and the
        // division is skipped.
        const qreal height = highest > 0 ? plot.height() * bar.value / highest : 0;
        const QRectF rect(left + slot * 0.15, plot.bottom() - height, slot * 0.7, height);
        painter.fillRect(rect, barColour);
        if (bar.value > 0 && metrics.horizontalAdvance(bar.valueText) <= slot)
            painter.drawText(QRectF(left, rect.top() - line, slot, line), Qt::AlignCenter, bar.valueText);
        if (i % step == 0) {
            const qreal width = slot * qreal(step);
            // The caption is centred under its bar over step slots, then pushed back inside the
            // plot. In the example above the first one would start 12.5 left of the plot and is
            // moved to its edge.
            const qreal captionLeft =
                std::max(plot.left(), std::min(left + slot / 2 - width / 2, plot.right() - width));
            const QRectF captionRect(captionLeft, plot.bottom(), width, line);
            painter.drawText(captionRect, Qt::AlignCenter, metrics.elidedText(bar.caption, Qt::ElideRight, width));
        }
    }
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
}

BarChartView::BarChartView(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(150);
}

void BarChartView::setChart(const QString &title, const QList<ChartBar> &bars)
{
    m_title = title;
    m_bars = bars;
    update();
}

void BarChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    drawBarChart(painter, QRectF(rect()).adjusted(4, 4, -4, -4), m_title, m_bars);
}
