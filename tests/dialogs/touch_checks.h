#pragma once

#include "dialogs/clickable_label.h"
#include "dialogs/glove_touch.h"
#include "tests/support/scroll_arrows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>

// What a gloved operator and a screen reader find in a shown window. Each
// check names the controls that fail it (empty when none does), so that a
// failing comparison shows them.

namespace TouchChecks {

inline QString described(const QWidget *control, QSize size)
{
    return QString::fromLatin1(control->metaObject()->className()) + QStringLiteral(" \"") + control->objectName() +
           QStringLiteral("\" ") + QString::number(size.width()) + u'x' + QString::number(size.height());
}

// The area a touch has to hit: a check box takes it on its box and its text,
// a slider on its handle, a list on each row, a scroll bar on each of its
// arrows, any other control whole.
inline QSize touchArea(const QWidget *control)
{
    if (const auto *box = qobject_cast<const QCheckBox *>(control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box).size();
    }
    if (const auto *slider = qobject_cast<const QSlider *>(control)) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        // Style sheets tell a horizontal handle by this flag.
        if (slider->orientation() == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.subControls = QStyle::SC_SliderHandle | QStyle::SC_SliderGroove;
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).size();
    }
    if (const auto *bar = qobject_cast<const QScrollBar *>(control)) {
        const int side = shortestScrollArrowSide(*bar);
        return {side, side};
    }
    if (const auto *list = qobject_cast<const QAbstractItemView *>(control)) {
        const QModelIndex first = list->model()->index(0, 0, list->rootIndex());
        return first.isValid() ? list->visualRect(first).size() : QSize(GloveTouchPx, GloveTouchPx);
    }
    return control->size();
}

inline bool isTouchTarget(const QWidget *widget)
{
    // A list's header only sorts it; the rows are what the operator picks.
    if (qobject_cast<const QHeaderView *>(widget))
        return false;
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QComboBox *>(widget) || qobject_cast<const QSlider *>(widget) ||
           qobject_cast<const ClickableLabel *>(widget) || qobject_cast<const QAbstractItemView *>(widget) ||
           qobject_cast<const QScrollBar *>(widget);
}

// The visible touch targets of the window smaller than a fingertip.
inline QString tooSmallForAGlove(const QWidget *window)
{
    QStringList small;
    for (const QWidget *control : window->findChildren<QWidget *>()) {
        if (!control->isVisibleTo(window) || !isTouchTarget(control))
            continue;
        const QSize area = touchArea(control);
        if (qMin(area.width(), area.height()) < GloveTouchPx)
            small << described(control, area);
    }
    return small.join(QStringLiteral("; "));
}

inline QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(widget);
    return spoken ? spoken->text(QAccessible::Name) : QString();
}

// Visible controls that a screen reader would name in no words or in Latin
// letters, and labels whose spoken name is not what they show.
inline QString notNamedForTheOperator(const QWidget *window)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QStringList wrong;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window))
            continue;
        const QString name = accessibleName(widget);
        const auto *label = qobject_cast<const QLabel *>(widget);
        if (label && name != label->text())
            wrong << widget->objectName() + QStringLiteral(": \"") + name + QStringLiteral("\" hides \"") +
                         label->text() + u'"';
        else if (isTouchTarget(widget) && (name.isEmpty() || name.contains(latin)))
            wrong << widget->objectName() + QStringLiteral(": \"") + name + u'"';
    }
    return wrong.join(QStringLiteral("; "));
}

} // namespace TouchChecks
