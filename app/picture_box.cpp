/*
 * Holds one image and a missing flag, set together by display(), and paints from them alone. The
 * flag tells two null images apart: setPicture() with a null one paints the text, withdraw()
 * paints nothing.
 */
#include "app/picture_box.h"

#include <QPainter>

#include <algorithm>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent) {}

QString PictureBox::missingText()
{
    return QStringLiteral("Нет картинки");
}

void PictureBox::setPicture(const QImage &picture)
{
    display(picture, picture.isNull());
}

void PictureBox::withdraw()
{
    display(QImage(), false);
}

void PictureBox::display(const QImage &picture, bool missing)
{
    m_picture = picture;
    m_missing = missing;
    // Read out as a label's text is.
    setAccessibleName(missing ? missingText() : QString());
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_missing) {
        QFont font = painter.font();
        // A tenth of the height, at least 16: a box 400 high gives 40, one 100 high gives 16.
        font.setPixelSize(std::max(16, height() / 10));
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, missingText());
        return;
    }
    if (m_picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An 800 x 600 picture in a 400 x 400 box becomes 400 x 300, drawn from (0, 50).
    const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.drawImage(target, m_picture);
}
