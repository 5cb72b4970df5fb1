#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

// Turns a left-button release on a plain control (a label, a picture) into a
// click, the way the operators' labels and logo react to a touch.
class ClickFilter : public QObject
{
public:
    ClickFilter(QObject *control, std::function<void()> onClick) : QObject(control), m_onClick(std::move(onClick))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_onClick();
        return false;
    }

private:
    std::function<void()> m_onClick;
};
