/*
 * Reads an image from disk and paints it centred in the widget, scaled with its proportions kept.
 * A failed read throws before the stored picture is replaced, so the previous one stays.
 */
#include "workflow/picture_box.h"

#include "core/station_error.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>

void PictureBox::loadPicture(const QString &path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        throw StationError(QStringLiteral("Cannot open picture ") + QDir::toNativeSeparators(path) +
                           QStringLiteral(": ") + reader.errorString());
    m_picture = std::move(image);
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 400x200 picture in a 300x300 widget becomes 300x150, painted from y = 75.
    const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.drawImage(target, m_picture);
}
