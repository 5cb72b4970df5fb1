/*
 * Keeps anchored children tied to the panel's edges by recomputing their geometry whenever the
 * panel is resized.
 */
#include "app/design_panel.h"

DesignPanel::DesignPanel(const QString &name, QSize designSize, QWidget *parent)
    : QWidget(parent), m_designSize(designSize)
{
    setObjectName(name);
    resize(designSize);
}

void DesignPanel::resizeEvent(QResizeEvent *)
{
    // Measured from the design size, not the previous one, so repeated resizes do not add up: 800
    // designed and 1000 now gives dx = 200.
    const int dx = width() - m_designSize.width();
    const int dy = height() - m_designSize.height();
    for (const Anchored &entry : m_anchored) {
        QRect rect = entry.designRect;
        if (entry.anchor == Anchor::Right)
            rect.translate(dx, 0);
        else
            rect.adjust(0, 0, dx, dy);
        entry.control->setGeometry(rect);
    }
}
