#pragma once

#include <QImage>
#include <QWidget>

// The position picture: centred in its box, stretched to fill it while its
// proportions are kept.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    void setPicture(const QImage &picture);

    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};
