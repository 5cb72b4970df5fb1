/*
 * Each icon function passes its drawing steps to drawn(), which runs them on a transparent square
 * pixmap and wraps the result in a QIcon. Coordinates are pixels of that 96 x 96 square, larger
 * than the 48 to 80 pixels the dialogs ask for, so the pictures are scaled down.
 */
#include "dialogs/dialog_icons.h"

#include <QPainter>
#include <QPixmap>

#include <functional>

namespace {

constexpr int Side = 96;
const QColor Ink(0x00, 0x00, 0x80);     // navy, the keypad's digit colour
const QColor Accent(0x1b, 0x8a, 0x2f);  // green: "go"
const QColor Warning(0xc0, 0x20, 0x20); // red: "remove"

QIcon drawn(const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap(Side, Side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    // The painter must let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

QPen thickPen(const QColor &colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

QIcon backspaceIcon()
{
    return drawn([](QPainter &painter) {
        painter.setPen(thickPen(Ink, 6));
        // No brush is set, so the key stays an outline.
        painter.drawPolygon(QPolygonF({{8, 48}, {32, 20}, {88, 20}, {88, 76}, {32, 76}}));
        painter.setPen(thickPen(Warning, 8));
        painter.drawLine(QLineF(46, 34, 74, 62));
        painter.drawLine(QLineF(74, 34, 46, 62));
    });
}

QIcon sendIcon()
{
    return drawn([](QPainter &painter) {
        painter.setPen(thickPen(Ink, 4));
        painter.setBrush(Accent);
        painter.drawPolygon(QPolygonF({{8, 36}, {50, 36}, {50, 14}, {90, 48}, {50, 82}, {50, 60}, {8, 60}}));
    });
}

QIcon setZeroIcon()
{
    return drawn([](QPainter &painter) {
        painter.setPen(thickPen(Ink, 8));
        // The outline reaches from x = 30 to 66 with its 8-pixel pen, and the arrow tips end at
        // 27.5 and 68.5, which leaves 2.5 pixels free on each side.
        painter.drawEllipse(QRectF(34, 20, 28, 56));
        painter.setPen(thickPen(Accent, 7));
        painter.drawLine(QLineF(4, 48, 24, 48));
        painter.drawLine(QLineF(14, 38, 24, 48));
        painter.drawLine(QLineF(14, 58, 24, 48));
        painter.drawLine(QLineF(92, 48, 72, 48));
        painter.drawLine(QLineF(82, 38, 72, 48));
        painter.drawLine(QLineF(82, 58, 72, 48));
    });
}

QIcon storeIcon()
{
    return drawn([](QPainter &painter) {
        painter.setPen(thickPen(Accent, 14));
        painter.drawPolyline(QPolygonF({QPointF(14, 50), QPointF(38, 74), QPointF(84, 22)}));
    });
}
