#pragma once

#include "database/shift_report.h"

#include <QList>
#include <QString>
#include <QWidget>

class QPainter;

// One bar of a chart: the caption under it, its height and the value as
// written above it.
struct ChartBar
{
    QString caption;
    double value = 0;
    QString valueText;
};

// The report's two charts: the cuts of every hour across the shift, and the
// glass area cut per order.
QString hourChartTitle();
QList<ChartBar> hourBars(const ShiftReport &report);
QString areaChartTitle();
QList<ChartBar> areaBars(const ShiftReport &report);

// Draws a titled bar chart into area in the painter's font, text in the
// painter's pen: bars scaled to the largest value, as many captions as fit
// without overlapping, and the values above the bars where they fit. The
// window and the printout draw through here.
void drawBarChart(QPainter &painter, const QRectF &area, const QString &title, const QList<ChartBar> &bars);

// A bar chart on screen.
class BarChartView : public QWidget
{
    Q_OBJECT
public:
    explicit BarChartView(QWidget *parent = nullptr);

    void setChart(const QString &title, const QList<ChartBar> &bars);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QList<ChartBar> m_bars;
};
