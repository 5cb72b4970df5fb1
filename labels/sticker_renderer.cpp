/*
 * Draws sticker bands on a painter and measures whether objects fit, using the same geometry for
 * both. paintStickerPage places the title, data band and footer on a page; paintBand draws the
 * objects of one band, as text or QR code. Designs are in millimetres, with font and module sizes
 * in pixels, and are scaled by the resolution of the painter's device. inkedAreaMm and
 * contentFitsBox repeat the layout against a fixed measuring page, so their answers do not depend
 * on a printer.
 */
#include "labels/sticker_renderer.h"

#include "core/station_error.h"
#include "labels/sticker_layout.h"

#include <QPainter>
#include <QPainterPath>
#include <QrCode.hpp>

#include <stdexcept>

namespace {

constexpr double mmPerInch = 25.4;
// Sticker font and module sizes are pixels of a 96 dpi screen.
constexpr double designDpi = 96.0;

// The horizontal resolution serves both axes. At 300 dpi a millimetre is about 11.81 dots.
double dotsPerMm(const QPainter &painter)
{
    return painter.device()->logicalDpiX() / mmPerInch;
}

// Relative to the band's corner, so the painter must already be moved there.
QRectF deviceRect(const StickerObject &item, double scale)
{
    return QRectF(item.leftMm * scale, item.topMm * scale, item.widthMm * scale, item.heightMm * scale);
}

// A design size of 16 px becomes 16 * 72 / 96 = 12 pt.
QFont deviceFont(const StickerFont &font)
{
    QFont result(font.family);
    // A point size is resolved with the device's resolution, which keeps the
    // physical size of the 96 dpi pixel size on every device.
    result.setPointSizeF(font.pixelSize * 72.0 / designDpi);
    result.setBold(font.bold);
    return result;
}

int textFlags(const StickerObject &item)
{
    // Indexed by the alignment enums, in their order.
    static constexpr Qt::AlignmentFlag horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::AlignmentFlag vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return Qt::TextWordWrap | horizontal[int(item.horizontal)] | vertical[int(item.vertical)];
}

// The clip is intersected with the one in force, so text stays inside the printable area as well
// as its box. Saving and restoring the painter keeps clip, font and pen from reaching the next
// object.
void paintText(QPainter &painter, const PlacedObject &placed, double scale)
{
    const QRectF rect = deviceRect(*placed.object, scale);
    painter.save();
    if (placed.fill)
        painter.fillRect(rect, *placed.fill);
    // A long value wraps and is cut at the object's edge instead of running
    // into its neighbours.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(deviceFont(placed.font));
    painter.setPen(placed.font.color);
    painter.drawText(rect, textFlags(*placed.object), placed.text);
    painter.restore();
}

// Any level other than M, Q or H, an empty one included, gives the lowest.
qrcodegen::QrCode::Ecc errorCorrection(const QString &level)
{
    if (level == u"M")
        return qrcodegen::QrCode::Ecc::MEDIUM;
    if (level == u"Q")
        return qrcodegen::QrCode::Ecc::QUARTILE;
    if (level == u"H")
        return qrcodegen::QrCode::Ecc::HIGH;
    return qrcodegen::QrCode::Ecc::LOW;
}

// The smallest QR version from 1 to 40 that holds the text is chosen, and -1 leaves the mask to
// the library. Text beyond version 40 makes the library throw a length_error, which becomes a
// StationError naming the object.
qrcodegen::QrCode encodeQr(const PlacedObject &placed)
{
    const QByteArray utf8 = placed.text.toUtf8();
    try {
        // The level is the one asked for: no automatic raise when there is room.
        return qrcodegen::QrCode::encodeSegments(qrcodegen::QrSegment::makeSegments(utf8.constData()),
                                                 errorCorrection(placed.object->qr.errorCorrection), 1, 40, -1, false);
    } catch (const std::length_error &) {
        throw StationError(QStringLiteral("объект «") + placed.object->name +
                           QStringLiteral("»: текст слишком длинный для QR-кода"));
    }
}

// Where a QR code's parts fall, in device units of the given scale.
struct QrLayout
{
    qrcodegen::QrCode code;
    // Side of one module in device units; it need not be a whole number.
    double module;
    // Includes the quiet zone on all four sides.
    QRectF codeRect;
    // Under the code, one module below it; empty without the text.
    QRectF textRect;
};

// Starts at the object's corner and takes its size from the content alone; the object's width and
// height play no part. The device is needed for the height of the text line, which depends on its
// resolution.
QrLayout qrLayout(const PlacedObject &placed, double scale, const QFont &font, QPaintDevice *device)
{
    const StickerObject &item = *placed.object;
    qrcodegen::QrCode code = encodeQr(placed);
    // A module of 4 px at zoom 1 is 4 / 96 * 25.4 = 1.058 mm, or 12.5 dots at 300 dpi. A code of
    // 21 modules with a quiet zone of 4 then has a side of 29 * 12.5 = 362.5 dots.
    const double module = item.qr.moduleSizePx / designDpi * mmPerInch * item.qr.zoom * scale;
    const double side = (code.getSize() + 2 * item.qr.quietZoneModules) * module;
    const QRectF codeRect(item.leftMm * scale, item.topMm * scale, side, side);
    QRectF textRect;
    if (item.qr.showText)
        textRect = QRectF(codeRect.left(), codeRect.bottom() + module, side, QFontMetricsF(font, device).height());
    return {std::move(code), module, codeRect, textRect};
}

void paintQr(QPainter &painter, const PlacedObject &placed, double scale)
{
    const StickerObject &item = *placed.object;
    const QFont font = deviceFont(placed.font);
    const QrLayout layout = qrLayout(placed, scale, font, painter.device());
    const int quiet = item.qr.quietZoneModules;
    const double module = layout.module;
    const QPointF origin = layout.codeRect.topLeft();

    painter.save();
    // With automatic height the code may grow past its box; otherwise it is cut there, as text is.
    if (!item.qr.autoHeight)
        painter.setClipRect(deviceRect(item, scale), Qt::IntersectClip);
    // White also fills the quiet zone, covering whatever was painted beneath it.
    painter.fillRect(layout.codeRect, Qt::white);
    QPainterPath dark;
    // Under the winding rule, squares that overlap through rounding stay filled; the default
    // odd-even rule would leave the overlap unfilled.
    dark.setFillRule(Qt::WindingFill);
    for (int y = 0; y < layout.code.getSize(); ++y) {
        for (int x = 0; x < layout.code.getSize(); ++x) {
            // Modules are counted from the code itself, so the quiet zone is added: with 4 quiet
            // modules, module (0, 0) starts four modules in from the corner.
            if (layout.code.getModule(x, y))
                dark.addRect(
                    QRectF(origin.x() + (x + quiet) * module, origin.y() + (y + quiet) * module, module, module));
        }
    }
    // Smoothed edges would leave pale seams between neighbouring modules that end within a pixel.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(dark, placed.font.color);
    // The text is centred on one line and may run wider than the code; only the clip set above can
    // cut it.
    if (!layout.textRect.isEmpty()) {
        painter.setFont(font);
        painter.setPen(placed.font.color);
        painter.drawText(layout.textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, placed.text);
    }
    painter.restore();
}

// Fit is measured on a 300 dpi page, the resolution of the usual label
// printer; the font keeps its physical size on every device.
constexpr double measuringDpi = 300;

// One pixel is enough, since only the resolution matters for font metrics. It is stored in dots
// per metre: 300 / 0.0254 rounds to 11811. The page is made at the first call and then reused.
QImage &measuringPage()
{
    static QImage page = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(measuringDpi / 0.0254));
        image.setDotsPerMeterY(qRound(measuringDpi / 0.0254));
        return image;
    }();
    return page;
}

QRectF inMm(const QRectF &deviceRect, double scale)
{
    return QRectF(deviceRect.topLeft() / scale, deviceRect.size() / scale);
}

} // namespace

// Expects the painter's origin at the band's corner, and visibleMm in the band's own millimetres.
// An invalid visibleMm turns the visibility test off.
void paintBand(QPainter &painter, const StickerTemplate &stickerTemplate, const StickerBand &band,
               const StickerRow &row, const QRectF &visibleMm)
{
    const double scale = dotsPerMm(painter);
    for (const PlacedObject &placed : layoutBand(stickerTemplate, band, row)) {
        const StickerObject &item = *placed.object;
        // A box that merely touches the visible area is skipped too. A skipped QR code is never
        // encoded, so its text cannot stop the print.
        if (visibleMm.isValid() && !visibleMm.intersects(QRectF(item.leftMm, item.topMm, item.widthMm, item.heightMm)))
            continue;
        if (placed.object->kind == StickerObject::Kind::QrCode)
            paintQr(painter, placed, scale);
        else
            paintText(painter, placed, scale);
    }
}

// Expects the painter's origin at the corner of the printable area. The data band follows the
// title on the first sticker and moves up to 0 on the others.
void paintStickerPage(QPainter &painter, const StickerTemplate &stickerTemplate, const StickerRow &row,
                      bool firstSticker)
{
    const double scale = dotsPerMm(painter);
    const StickerPage &page = stickerTemplate.page;
    painter.save();
    const QRectF printableMm(0, 0, page.printableWidthMm(), page.printableHeightMm());
    // This replaces the current clip, so it comes before the object clips, which only narrow it.
    painter.setClipRect(QRectF(0, 0, printableMm.width() * scale, printableMm.height() * scale));
    double top = 0;
    // Moves the painter down to the band and the visible area up by the same amount: a band at 5
    // mm sees an area starting at -5.
    const auto paintAt = [&](const StickerBand &band, double topMm) {
        painter.save();
        painter.translate(0, topMm * scale);
        paintBand(painter, stickerTemplate, band, row, printableMm.translated(0, -topMm));
        painter.restore();
    };
    if (const StickerBand *title = stickerTemplate.band(StickerBand::Kind::ReportTitle); title && firstSticker) {
        paintAt(*title, top);
        top += title->heightMm;
    }
    paintAt(stickerTemplate.masterBand(), top);
    // Counted from the bottom edge, so the footer stays in place with or without a title.
    if (const StickerBand *footer = stickerTemplate.band(StickerBand::Kind::PageFooter))
        paintAt(*footer, page.printableHeightMm() - footer->heightMm);
    painter.restore();
}

// Draws the data band alone, without title or footer. A band with no width of its own takes the
// printable width.
QImage renderBandImage(const StickerTemplate &stickerTemplate, const StickerRow &row, int dotsPerInch)
{
    const StickerBand &band = stickerTemplate.masterBand();
    const double widthMm = band.widthMm > 0 ? band.widthMm : stickerTemplate.page.printableWidthMm();
    const double scale = dotsPerInch / mmPerInch;
    // Rounded up so that a partial last pixel is kept: 50 mm at 96 dpi is 188.98, giving 189
    // pixels.
    QImage image(qCeil(widthMm * scale), qCeil(band.heightMm * scale), QImage::Format_RGB32);
    // Must be set before painting, because the scale and the font sizes are taken from the image's
    // resolution.
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintBand(painter, stickerTemplate, band, row);
    return image;
}

// Text and fixed-height QR codes are clipped to their box, so the box is the answer. A QR code
// with automatic height is laid out to find its real extent, including the text below it if shown.
QRectF inkedAreaMm(const PlacedObject &placed)
{
    const StickerObject &item = *placed.object;
    const QRectF box(item.leftMm, item.topMm, item.widthMm, item.heightMm);
    if (item.kind != StickerObject::Kind::QrCode || !item.qr.autoHeight)
        return box;
    const double scale = measuringDpi / mmPerInch;
    const QrLayout layout = qrLayout(placed, scale, deviceFont(placed.font), &measuringPage());
    return inMm(layout.codeRect.united(layout.textRect), scale);
}

// Compares sizes only, not positions. The slack of 0.5 dot is about 0.04 mm at 300 dpi.
bool contentFitsBox(const PlacedObject &placed)
{
    const StickerObject &item = *placed.object;
    const double scale = measuringDpi / mmPerInch;
    const QRectF box = deviceRect(item, scale);
    // Half a printer dot of slack: rounding, not a cut.
    const auto within = [&box](const QRectF &needed) {
        return needed.width() <= box.width() + 0.5 && needed.height() <= box.height() + 0.5;
    };
    if (item.kind == StickerObject::Kind::QrCode) {
        // Such a code is not clipped to its box, so there is no cut to report.
        if (item.qr.autoHeight)
            return true;
        const QrLayout layout = qrLayout(placed, scale, deviceFont(placed.font), &measuringPage());
        return within(layout.codeRect.united(layout.textRect));
    }
    if (placed.text.isEmpty())
        return true;
    const QFontMetricsF metrics(deviceFont(placed.font), &measuringPage());
    // Measured with the flags used for painting, word wrap included: a long text wraps and becomes
    // too high, while a single long word becomes too wide.
    return within(metrics.boundingRect(box, textFlags(item), placed.text));
}
