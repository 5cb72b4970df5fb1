#pragma once

#include "core/role_name.h"

#include <QList>
#include <QRect>
#include <QWidget>

// A panel whose children sit at fixed design positions, some of them tied to
// the panel's right edge or to all four edges so that they follow the panel
// when the window takes the whole screen.
class DesignPanel : public QWidget
{
    Q_OBJECT
public:
    DesignPanel(const QString &name, QSize designSize, QWidget *parent);

    enum class Anchor
    {
        TopLeft,
        Right,
        AllSides
    };

    template <typename Control>
    Control *place(Control *control, const QString &name, QRect designRect, Anchor anchor = Anchor::TopLeft)
    {
        control->setParent(this);
        control->setObjectName(name);
        control->setAccessibleName(roleWords(name));
        control->setGeometry(designRect);
        if (anchor != Anchor::TopLeft)
            m_anchored.append({control, designRect, anchor});
        return control;
    }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Anchored
    {
        QWidget *control;
        QRect designRect;
        Anchor anchor;
    };
    QSize m_designSize;
    QList<Anchored> m_anchored;
};
