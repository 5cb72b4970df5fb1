/*
 * Draws the sticker into an off-screen picture and turns presses and drags on it into signals.
 * showSticker() stores the template and row, fits the scale and renders; painting then only copies
 * the finished picture. The canvas never changes its template itself: a drag emits the changed
 * object, and the move becomes visible when the receiver calls showSticker() again. Drawing and
 * hit testing share m_extentMm, m_scale and m_origin, so these must be set by fitToWidget() before
 * either is used.
 */
#include "labels/sticker_design_canvas.h"

#include "core/handler_guard.h"
#include "labels/sticker_layout.h"
#include "labels/sticker_renderer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double mmPerInch = 25.4;
// Room around the sticker, in widget pixels.
constexpr int border = 8;
// A gloved fingertip: the resize handle and the reach around small objects.
constexpr double fingerPx = 48;
// Drags move and resize in half millimetres, as the editors step.
constexpr double dragStepMm = 0.5;

double snapped(double mm)
{
    // Rounds to the nearest step: 1.3 mm is 2.6 steps, becomes 3 and gives 1.5 mm.
    return std::round(mm / dragStepMm) * dragStepMm;
}

QRectF boxMm(const StickerObject &item)
{
    return QRectF(item.leftMm, item.topMm, item.widthMm, item.heightMm);
}

// The band's part of the sticker: the printable area and the paper around it,
// in band millimetres. The data band follows the report title.
struct StickerOutline
{
    QRectF paper;
    QRectF printable;
};

StickerOutline outlineOf(const StickerTemplate &stickerTemplate)
{
    const StickerPage &page = stickerTemplate.page;
    const StickerBand *title = stickerTemplate.band(StickerBand::Kind::ReportTitle);
    // The data band's top left corner is the origin, so what lies above it is negative. With a
    // title of 10 mm and a top margin of 5 mm the printable area starts at -10 and the paper at
    // -15.
    const double top = -(title ? title->heightMm : 0);
    const QRectF printable(0, top, page.printableWidthMm(), page.printableHeightMm());
    const QRectF paper(-page.marginsMm.left(), top - page.marginsMm.top(), page.widthMm, page.heightMm);
    return {paper, printable};
}

QRectF bandRectMm(const StickerTemplate &stickerTemplate)
{
    const StickerBand &band = stickerTemplate.masterBand();
    // A band without a width of its own takes the printable width.
    const double width = band.widthMm > 0 ? band.widthMm : stickerTemplate.page.printableWidthMm();
    return QRectF(0, 0, width, band.heightMm);
}

} // namespace

StickerDesignCanvas::StickerDesignCanvas(OperatorMessages &messages, QWidget *parent)
    : QWidget(parent), m_messages(messages)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(QStringLiteral("Этикетка: выбор, перенос и размер объектов"));
}

void StickerDesignCanvas::showSticker(const StickerTemplate &stickerTemplate, const StickerRow &row,
                                      const QString &selected, const QStringList &flagged)
{
    m_template = stickerTemplate;
    m_row = row;
    m_selected = selected;
    m_flagged = flagged;
    m_hasTemplate = true;
    // During a drag the old extent and scale stay in force; mouseReleaseEvent() catches up on the
    // fitting.
    if (m_grip == Grip::None)
        fitToWidget();
    renderPicture();
}

void StickerDesignCanvas::fitToWidget()
{
    // Everything an installer may need to reach: the sticker, the band and
    // every object of it, also one placed far beyond the sticker.
    const StickerOutline outline = outlineOf(m_template);
    QRectF extent = outline.paper.united(bandRectMm(m_template));
    for (const StickerObject &item : m_template.masterBand().objects)
        extent = extent.united(boxMm(item));
    // The extra millimetre on each side keeps outlines off the picture's edge and the divisors
    // below above zero.
    m_extentMm = extent.adjusted(-1, -1, 1, 1);
    const double fit =
        std::min((width() - 2 * border) / m_extentMm.width(), (height() - 2 * border) / m_extentMm.height());
    // The renderer takes the scale from the picture's whole dots per inch.
    const int dotsPerInch = std::max(1, int(fit * mmPerInch));
    // Rounding down keeps the picture inside the widget: a fit of 4.9 pixels per mm is 124.46 dots
    // per inch, becomes 124 and gives a scale of about 4.88. The minimum of 1 keeps the scale
    // positive, since drag() divides by it.
    m_scale = dotsPerInch / mmPerInch;
    // Centres the extent across the widget and sets it at the border from the top. The extent's
    // corner is subtracted because it is not the band's origin; it usually lies at negative
    // coordinates.
    m_origin = QPointF((width() - m_extentMm.width() * m_scale) / 2, border) - m_extentMm.topLeft() * m_scale;
}

QPointF StickerDesignCanvas::widgetPoint(const QPointF &bandMm) const
{
    return m_origin + bandMm * m_scale;
}

QRectF StickerDesignCanvas::widgetRect(const QRectF &bandMm) const
{
    return QRectF(widgetPoint(bandMm.topLeft()), bandMm.size() * m_scale);
}

QRectF StickerDesignCanvas::handleZone(const StickerObject &item) const
{
    // The zone is centred on the corner, so it reaches 24 pixels outside the object as well as
    // inside and can cover a small object entirely.
    const QPointF corner = widgetRect(boxMm(item)).bottomRight();
    return QRectF(corner - QPointF(fingerPx / 2, fingerPx / 2), QSizeF(fingerPx, fingerPx));
}

// Paints in layers, each over the one before: white paper, the band's content, the grey veil
// beyond the printable edge, the outlines, the object frames and last the resize handle. Has to
// run after each change of template, row, selection or scale, because paintEvent() shows just this
// picture.
void StickerDesignCanvas::renderPicture()
{
    const QSize size(qCeil(m_extentMm.width() * m_scale), qCeil(m_extentMm.height() * m_scale));
    m_picture = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // The picture carries the same scale as the mapping, 1000 mm to the metre: 4.88189 pixels per
    // mm are stored as 4882. If the two differed, the band's content would not match the frames
    // drawn around it.
    const int dotsPerMeter = qRound(m_scale * 1000);
    m_picture.setDotsPerMeterX(dotsPerMeter);
    m_picture.setDotsPerMeterY(dotsPerMeter);
    m_picture.fill(QColor(0xd8, 0xd8, 0xd8));

    const StickerOutline outline = outlineOf(m_template);
    const QRectF band = bandRectMm(m_template);
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Moves the band's origin to its place within the picture. From here on px() only scales, and
    // paintEvent() puts the picture's corner where widgetPoint() maps the extent's corner, so
    // frames lie where objectAt() looks for them.
    painter.translate(-m_extentMm.topLeft() * m_scale);
    const auto px = [this](const QRectF &mm) { return QRectF(mm.topLeft() * m_scale, mm.size() * m_scale); };
    painter.fillRect(px(outline.paper.united(band)), Qt::white);
    paintBand(painter, m_template, m_template.masterBand(), m_row);

    // Beyond the printable edge nothing prints: greyed over, edge in red.
    QPainterPath beyond;
    // Subtracting the printable rectangle from the whole picture leaves a frame, so the veil
    // darkens nothing that prints.
    beyond.addRect(px(m_extentMm));
    QPainterPath printable;
    printable.addRect(px(outline.printable));
    painter.fillPath(beyond.subtracted(printable), QColor(0, 0, 0, 50));
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    painter.drawRect(px(outline.paper));
    painter.setPen(QPen(Qt::red, 2, Qt::DashLine));
    painter.drawRect(px(outline.printable));
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    painter.drawText(px(outline.printable).bottomLeft() + QPointF(6, 18),
                     QStringLiteral("край печати: дальше не печатается"));

    const QList<PlacedObject> shown = layoutBand(m_template, m_template.masterBand(), m_row);
    for (const StickerObject &item : m_template.masterBand().objects) {
        // Compares addresses, not names. This works because the layout is made from the same
        // m_template whose objects the loop visits; a layout of a copy would match nothing.
        const bool isShown = std::any_of(shown.cbegin(), shown.cend(),
                                         [&item](const PlacedObject &placed) { return placed.object == &item; });
        if (item.name == m_selected) {
            painter.setPen(QPen(QColor(0, 90, 220), 3));
        } else if (m_flagged.contains(item.name)) {
            painter.setPen(QPen(QColor(0xc0, 0, 0), 2));
        } else {
            // Objects this row does not show are still there to be picked.
            painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, isShown ? Qt::DotLine : Qt::DashDotDotLine));
        }
        painter.drawRect(px(boxMm(item)));
    }
    if (const StickerObject *item = findObject(m_selected)) {
        const QPointF corner = px(boxMm(*item)).bottomRight();
        painter.fillRect(QRectF(corner - QPointF(8, 8), QSizeF(16, 16)), QColor(0, 90, 220));
    }
    painter.end();
    update();
}

// Looks in the data band only. The pointer leads into m_template and is valid until the next
// showSticker() replaces it.
const StickerObject *StickerDesignCanvas::findObject(const QString &name) const
{
    if (!m_hasTemplate)
        return nullptr;
    for (const StickerObject &item : m_template.masterBand().objects) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

QString StickerDesignCanvas::objectAt(const QPointF &point) const
{
    const QList<PlacedObject> shown = layoutBand(m_template, m_template.masterBand(), m_row);
    // The chosen object first, then the others from the top of the drawing
    // down; then the same again with a fingertip's reach around each.
    for (const double reach : {0.0, fingerPx / 4}) {
        const auto hit = [&](const StickerObject &item) {
            return widgetRect(boxMm(item)).adjusted(-reach, -reach, reach, reach).contains(point);
        };
        // Asking the chosen object first lets it be dragged even when another lies over it. It is
        // also the only way to hit an object this row does not show, as the loop below walks the
        // placed ones.
        if (const StickerObject *selected = findObject(m_selected); selected && hit(*selected))
            return selected->name;
        // Backwards, because what is painted last lies on top.
        for (auto placed = shown.crbegin(); placed != shown.crend(); ++placed) {
            if (hit(*placed->object))
                return placed->object->name;
        }
    }
    return QString();
}

void StickerDesignCanvas::press(const QPointF &point)
{
    if (!m_hasTemplate)
        return;
    const StickerObject *selected = findObject(m_selected);
    Grip grip = Grip::Resize;
    // The handle is tested before any object, so a press near the chosen object's corner resizes
    // it even if another object lies there.
    if (!selected || !handleZone(*selected).contains(point)) {
        grip = Grip::Move;
        const QString name = objectAt(point);
        if (name.isEmpty())
            return;
        if (name != m_selected)
            emit objectPicked(name);
        // The receiver of objectPicked may call showSticker() before emit returns, which replaces
        // m_template and leaves the old pointer dangling. The object is therefore looked up again
        // by name.
        selected = findObject(name);
        if (!selected)
            return;
    }
    m_grip = grip;
    m_pressPoint = point;
    // Copies, not pointers, since the template is replaced during the drag. With m_lastSent equal
    // to the start, a press without movement sends nothing.
    m_pressed = *selected;
    m_lastSent = *selected;
}

void StickerDesignCanvas::drag(const QPointF &point)
{
    if (m_grip == Grip::None)
        return;
    // Measured from the press and not from the previous event, so rounding errors do not add up.
    // At 5 pixels per mm, 12 pixels are 2.4 mm and snap to 2.5.
    const double dx = snapped((point.x() - m_pressPoint.x()) / m_scale);
    const double dy = snapped((point.y() - m_pressPoint.y()) / m_scale);
    StickerObject changed = m_pressed;
    if (m_grip == Grip::Move) {
        // The template allows no negative position.
        changed.leftMm = std::max(0.0, m_pressed.leftMm + dx);
        changed.topMm = std::max(0.0, m_pressed.topMm + dy);
    } else {
        // At least 1 mm remains, so the box cannot be dragged to nothing or turned inside out.
        changed.widthMm = std::max(1.0, m_pressed.widthMm + dx);
        changed.heightMm = std::max(1.0, m_pressed.heightMm + dy);
    }
    if (changed == m_lastSent)
        return;
    m_lastSent = changed;
    emit objectDragged(changed);
}

void StickerDesignCanvas::mousePressEvent(QMouseEvent *event)
{
    runGuarded(m_messages, [&] {
        if (event->button() == Qt::LeftButton)
            press(event->position());
    });
}

void StickerDesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    runGuarded(m_messages, [&] { drag(event->position()); });
}

void StickerDesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    runGuarded(m_messages, [&] {
        if (m_grip == Grip::None)
            return;
        // The last position is sent while the grip is still set, as drag() ignores it afterwards.
        // The grip has to be cleared before dragEnded, so that a showSticker() called in answer
        // may fit the scale again.
        drag(event->position());
        m_grip = Grip::None;
        // The scale may change now that the object has come to rest.
        fitToWidget();
        renderPicture();
        emit dragEnded();
    });
}

void StickerDesignCanvas::resizeEvent(QResizeEvent *)
{
    runGuarded(m_messages, [this] {
        if (!m_hasTemplate)
            return;
        fitToWidget();
        renderPicture();
    });
}

void StickerDesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xb0, 0xb0, 0xb0));
    if (m_hasTemplate)
        painter.drawImage(widgetPoint(m_extentMm.topLeft()), m_picture);
}
