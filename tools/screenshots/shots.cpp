/*
 * Helpers for taking pictures: one writes an image as PNG, one keeps the event loop turning until
 * a condition holds, and one paints sticker rows onto a single sheet at a chosen resolution.
 */
#include "shots.h"

#include "core/station_error.h"
#include "labels/sticker_renderer.h"
#include "labels/sticker_template.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImageWriter>
#include <QPainter>
#include <QThread>
#include <QtMath>

void saveShot(const QImage &image, const QString &path)
{
    QImageWriter writer(path, "png");
    writer.setQuality(0); // smallest file: the PNG writer maps quality to its compression level
    // RGB888 has no alpha channel, so the PNG stores three bytes per pixel before compression.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888)))
        throw StationError(path + QStringLiteral(": ") + writer.errorString());
}

void waitUntil(const std::function<bool()> &condition, const QString &what, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds returns without any
    // event being processed.
    while (!condition()) {
        if (deadline.hasExpired())
            throw StationError(QStringLiteral("Timed out waiting for ") + what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as nothing is pending; the pause keeps the loop from
        // taking a whole processor core.
        QThread::msleep(10);
    }
}

QImage stickerSheet(const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows, int dotsPerInch)
{
    const StickerPage &page = stickerTemplate.page;
    // At 200 dots per inch this is 7.874 dots per mm: a 100 x 35 mm label becomes 788 x 276 pixels
    // with a gap of 24, and three rows give a sheet of 836 x 924.
    const double dotsPerMm = dotsPerInch / 25.4;
    const int labelWidth = qCeil(page.widthMm * dotsPerMm);
    const int labelHeight = qCeil(page.heightMm * dotsPerMm);
    const int gap = qRound(3 * dotsPerMm);

    QImage sheet(labelWidth + 2 * gap, int(rows.size()) * (labelHeight + gap) + gap, QImage::Format_RGB32);
    // Set before the painter is opened, because fonts sized in points are scaled by the image's
    // resolution.
    sheet.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    sheet.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    sheet.fill(QColor(0xe8, 0xe8, 0xe8));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QRect label(gap, gap + int(i) * (labelHeight + gap), labelWidth, labelHeight);
        painter.fillRect(label, Qt::white);
        painter.setPen(Qt::gray);
        // A one-pixel pen draws the right and bottom edges just outside the rectangle, hence the
        // reduction by one.
        painter.drawRect(label.adjusted(0, 0, -1, -1));
        painter.save();
        painter.translate(label.topLeft() +
                          QPointF(page.marginsMm.left() * dotsPerMm, page.marginsMm.top() * dotsPerMm));
        paintStickerPage(painter, stickerTemplate, rows.at(i), i == 0);
        painter.restore();
    }
    return sheet;
}
