#pragma once

#include <QString>

class QAbstractItemView;
class QAbstractSpinBox;
class QComboBox;
class QPushButton;
class QWidget;

// The designer's controls sized for a gloved finger: nothing to touch is
// smaller than this in either direction on a 1024 x 768 screen.
constexpr int touchSizePx = 48;

QPushButton *touchButton(const QString &text, const QString &objectName);

// A combo box whose opened list has rows a finger can hit.
QComboBox *touchComboBox(const QString &objectName);

// The box between a "−" and a "+" button of finger size: the box's own arrows
// are half its height. caption names the box for screen readers.
QWidget *withStepButtons(QAbstractSpinBox *box, const QString &caption);

// Gives every row of a list at least a finger's height.
void giveTouchRows(QAbstractItemView *view);
