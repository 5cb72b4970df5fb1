#include "app/main_window_figures.h"

#include <QPainter>

#include <cmath>

namespace {

// Room for the widest figure the axis reaches, and one decimal after the
// separator, which the actual position always has.
const QString widestWhole = QStringLiteral("-0000");
const QString oneDecimal = QStringLiteral(",0");

int sideMargin(const QFontMetrics &metrics)
{
    return metrics.horizontalAdvance(u'0') / 4;
}

// The pixel size of the font at which the glyph is this many pixels high;
// measured, not assumed (a digit of Arial is about 0.72 of the pixel size).
int pixelSizeFor(const QFont &font, QChar glyph, int pixels)
{
    QFont probe = font;
    probe.setPixelSize(100);
    const int heightAt100 = QFontMetrics(probe).tightBoundingRect(QString(glyph)).height();
    return std::max(1, int(std::lround(pixels * 100.0 / std::max(1, heightAt100))));
}

} // namespace

void setCapitalHeight(QWidget *control, int capitalHeight)
{
    QFont sized = control->font();
    sized.setPixelSize(pixelSizeFor(sized, u'Н', capitalHeight));
    // The size is rounded: never below the height asked for.
    while (QFontMetrics(sized).tightBoundingRect(QStringLiteral("Н")).height() < capitalHeight)
        sized.setPixelSize(sized.pixelSize() + 1);
    if (sized != control->font())
        control->setFont(sized);
}

void sizeStateLine(QLabel *line, int capitalHeight)
{
    setCapitalHeight(line, capitalHeight);
    const QFont &sized = line->font();
    // From the top of a capital to the foot of "у": the line's leading is
    // room the right column does not have.
    const QRect ink = QFontMetrics(sized).tightBoundingRect(QStringLiteral("Ну"));
    line->setFixedHeight(ink.height() + 2);
}

AlignedFigure::AlignedFigure(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    QFont figureFont(QStringLiteral("Arial"));
    figureFont.setBold(true);
    setFont(figureFont);
    setDigitHeight(48);
}

void AlignedFigure::setDigitHeight(int pixels)
{
    if (pixels == m_digitHeight)
        return;
    m_digitHeight = pixels;
    QFont sized = font();
    sized.setPixelSize(pixelSizeFor(sized, u'0', pixels));
    setFont(sized);
    updateGeometry();
}

QSize AlignedFigure::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(widestWhole + oneDecimal) + 2 * sideMargin(metrics),
            int(std::lround(m_digitHeight * 1.15))};
}

QSize AlignedFigure::minimumSizeHint() const
{
    return sizeHint();
}

void AlignedFigure::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics(font());
    const QString shown = text();
    const qsizetype separator = shown.indexOf(u',');
    const QString whole = separator < 0 ? shown : shown.left(separator);
    const QString fraction = separator < 0 ? QString() : shown.mid(separator);
    // The separator's place, moved left only for a fraction longer than one decimal.
    const int fractionRoom = std::max(metrics.horizontalAdvance(oneDecimal), metrics.horizontalAdvance(fraction));
    const int separatorX = width() - sideMargin(metrics) - fractionRoom;
    const int baseline = (height() + m_digitHeight) / 2;
    painter.drawText(separatorX - metrics.horizontalAdvance(whole), baseline, whole);
    painter.drawText(separatorX, baseline, fraction);
}
