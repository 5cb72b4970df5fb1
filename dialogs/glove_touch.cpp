#include "dialogs/glove_touch.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QWidget>

namespace {

// The scroll bar's thickness alone can come from a style sheet; its arrows
// are as long as the style's own thickness, so the style says it.
class GloveScrollBarStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        const int own = QProxyStyle::pixelMetric(metric, option, widget);
        if (metric == PM_ScrollBarExtent || metric == PM_ScrollBarSliderMin)
            return std::max(own, GloveTouchPx);
        return own;
    }
};

QStyle *gloveScrollBarStyle()
{
    // One for the whole application, made on first use and ended with it.
    static QPointer<QStyle> style;
    if (!style) {
        style = new GloveScrollBarStyle;
        style->setParent(qApp);
    }
    return style;
}

void sizeForTheFinger(QScrollBar *bar)
{
    bar->setStyle(gloveScrollBarStyle());
    if (bar->orientation() == Qt::Vertical)
        bar->setMinimumWidth(GloveTouchPx);
    else
        bar->setMinimumHeight(GloveTouchPx);
}

} // namespace

void sizeForGloves(QWidget *window)
{
    // A check box is touched on its box or its text: the box fills the
    // height, so the whole row takes the touch.
    window->setStyleSheet(QStringLiteral("QPushButton, QToolButton { min-height: %1px; min-width: %1px; }"
                                         "QPushButton { min-width: 120px; }"
                                         "QLineEdit, QComboBox { min-height: %1px; }"
                                         "QCheckBox { min-height: %1px; spacing: 12px; }"
                                         "QCheckBox::indicator { width: %1px; height: %1px; }"
                                         "QAbstractItemView::item { min-height: %1px; }")
                              .arg(GloveTouchPx));
}

void sizeScrollBarsForGloves(QAbstractScrollArea *area)
{
    sizeForTheFinger(area->verticalScrollBar());
    sizeForTheFinger(area->horizontalScrollBar());
}
