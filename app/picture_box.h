#pragma once

#include <QImage>
#include <QWidget>

// The position picture: centred in its box, stretched to fill it while its
// proportions are kept. A position without a picture shows "Нет картинки"
// in its place; between positions the box stays empty.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // The current position's picture; a null image when it has none.
    void setPicture(const QImage &picture);
    // Empty until the next position's picture comes.
    void withdraw();

    const QImage &picture() const { return m_picture; }

    static QString missingText();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void display(const QImage &picture, bool missing);

    QImage m_picture;
    bool m_missing = false;
};
