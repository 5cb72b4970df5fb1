#include "dialogs/glove_touch.h"

#include <QWidget>

void sizeForGloves(QWidget *window)
{
    // A check box is touched on its box or its text: the box fills the
    // height, so the whole row takes the touch.
    window->setStyleSheet(QStringLiteral("QPushButton, QToolButton { min-height: %1px; min-width: %1px; }"
                                         "QPushButton { min-width: 120px; }"
                                         "QLineEdit, QComboBox { min-height: %1px; }"
                                         "QCheckBox { min-height: %1px; spacing: 12px; }"
                                         "QCheckBox::indicator { width: %1px; height: %1px; }"
                                         "QAbstractItemView::item { min-height: %1px; }")
                              .arg(GloveTouchPx));
}
