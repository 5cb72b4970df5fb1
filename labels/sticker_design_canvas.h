#pragma once

#include "labels/sticker_row.h"
#include "labels/sticker_template.h"

#include <QImage>
#include <QWidget>

class OperatorMessages;

// The designer's preview: the data band as it prints for one row, scaled to
// the widget, with the sticker's outline and the printable edge marked and
// whatever lies beyond it greyed. A touch (or click) picks an object; dragging
// it moves it, dragging the handle at its lower right corner resizes it, in
// steps of half a millimetre.
class StickerDesignCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit StickerDesignCanvas(OperatorMessages &messages, QWidget *parent = nullptr);

    // Shows the template for row with selected outlined and the flagged
    // objects marked. While a drag is under way the scale stays put, so the
    // object stays under the finger.
    void showSticker(const StickerTemplate &stickerTemplate, const StickerRow &row, const QString &selected,
                     const QStringList &flagged);

    // Where a point of the band (millimetres) lies on the widget.
    QPointF widgetPoint(const QPointF &bandMm) const;
    double pixelsPerMm() const { return m_scale; }

    QSize sizeHint() const override { return {720, 420}; }
    QSize minimumSizeHint() const override { return {420, 240}; }

signals:
    void objectPicked(const QString &name);
    // The picked object with its new box, at every step of a drag.
    void objectDragged(const StickerObject &changed);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Grip
    {
        None,
        Move,
        Resize
    };

    void fitToWidget();
    void renderPicture();
    QRectF widgetRect(const QRectF &bandMm) const;
    QRectF handleZone(const StickerObject &item) const;
    QString objectAt(const QPointF &point) const;
    const StickerObject *findObject(const QString &name) const;
    void press(const QPointF &point);
    void drag(const QPointF &point);

    OperatorMessages &m_messages;
    StickerTemplate m_template;
    StickerRow m_row;
    QString m_selected;
    QStringList m_flagged;
    bool m_hasTemplate = false;

    // The part of the band shown, in band millimetres, and how it maps.
    QRectF m_extentMm;
    double m_scale = 1;
    QPointF m_origin;
    QImage m_picture;

    Grip m_grip = Grip::None;
    QPointF m_pressPoint;
    StickerObject m_pressed;
    StickerObject m_lastSent;
};
