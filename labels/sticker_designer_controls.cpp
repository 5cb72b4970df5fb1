/*
 * Builds the designer's buttons, combo boxes and spin box groups to one shared minimum touch size.
 * The factories return widgets without a parent, so the caller has to place them in a layout or
 * own them. Lists and opened combo boxes get their row height from the same delegate.
 */
#include "labels/sticker_designer_controls.h"

#include "dialogs/glove_touch.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

class TouchRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Only raises the height: a 20 pixel row becomes 48, while a two-line row of 60 stays 60.
        size.setHeight(std::max(size.height(), touchSizePx));
        return size;
    }
};

} // namespace

QPushButton *touchButton(const QString &text, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setMinimumSize(touchSizePx, touchSizePx);
    return button;
}

QComboBox *touchComboBox(const QString &objectName)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    box->setMinimumHeight(touchSizePx);
    giveTouchRows(box->view());
    return box;
}

QWidget *withStepButtons(QAbstractSpinBox *box, const QString &caption)
{
    auto *group = new QWidget;
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The button names derive from the box's, so its object name must be set before this call:
    // "left" gives "leftDown" and "leftUp".
    QPushButton *down = touchButton(QStringLiteral("−"), box->objectName() + QStringLiteral("Down"));
    QPushButton *up = touchButton(QStringLiteral("+"), box->objectName() + QStringLiteral("Up"));
    down->setAccessibleName(caption + QStringLiteral(": меньше"));
    up->setAccessibleName(caption + QStringLiteral(": больше"));
    for (QPushButton *button : {down, up}) {
        // With the minimum from touchButton this fixes the width at 48, leaving spare width to the
        // box.
        button->setMaximumWidth(touchSizePx);
        // Held down, the button keeps stepping.
        button->setAutoRepeat(true);
    }
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setMinimumHeight(touchSizePx);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QObject::connect(down, &QPushButton::clicked, box, &QAbstractSpinBox::stepDown);
    QObject::connect(up, &QPushButton::clicked, box, &QAbstractSpinBox::stepUp);
    layout->addWidget(down);
    // Adding the box to this layout makes the group its parent, so it is deleted with the group.
    layout->addWidget(box, 1);
    layout->addWidget(up);
    return group;
}

void giveTouchRows(QAbstractItemView *view)
{
    // The view does not own a delegate set on it; passing it as parent gets the delegate deleted
    // with the view.
    view->setItemDelegate(new TouchRowDelegate(view));
    sizeScrollBarsForGloves(view);
}
