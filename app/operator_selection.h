#pragma once

#include <QObject>
#include <QPoint>
#include <QScroller>

class QMouseEvent;

class QListWidget;

// Tells a selection the operator made in a list (a tap on an entry, or
// moving through it with the keys) from one made by code: only the
// operator's own choice is told. A tap is a press and a lift on the same
// entry with no more than a tremble between; a finger that slides further
// swipes the list, which runs on after the finger lifts, and leaves the
// entries as they were, highlight included.
class OperatorSelection : public QObject
{
    Q_OBJECT
public:
    explicit OperatorSelection(QListWidget *list);

signals:
    void chosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void feedScroller(QScroller::Input input, const QMouseEvent &event) const;
    bool tapped(const QPoint &liftedAt) const;

    QListWidget *m_list;
    // Only compared with: its last events come while the list is being destroyed.
    const QObject *m_viewport;
    int m_pressedRow = -1;
    QPoint m_pressedAt;
    bool m_pressed = false;
    bool m_swiping = false;
};
