#pragma once

#include <QLabel>

// A label that reacts to a touch like a button: released over it, it clicks.
class ClickableLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
