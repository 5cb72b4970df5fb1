#include "app/operator_selection.h"

#include "dialogs/glove_touch.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QScroller>

OperatorSelection::OperatorSelection(QListWidget *list) : QObject(list), m_list(list), m_viewport(list->viewport())
{
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
}

bool OperatorSelection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        // The list moves its selection after this filter; look once it has.
        const int before = m_list->currentRow();
        QMetaObject::invokeMethod(
            this,
            [this, before] {
                if (m_list->currentRow() != before)
                    emit chosen();
            },
            Qt::QueuedConnection);
        return false;
    }
    if (watched != m_viewport)
        return false;
    // The list itself never sees the finger: it would move its highlight on
    // the press and follow a swipe with it.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *press = static_cast<QMouseEvent *>(event);
        m_pressedAt = press->position().toPoint();
        m_pressed = press->button() == Qt::LeftButton;
        m_pressedRow = m_pressed ? m_list->indexAt(m_pressedAt).row() : -1;
        m_swiping = false;
        if (m_pressed)
            feedScroller(QScroller::InputPress, *press);
        return true;
    }
    case QEvent::MouseMove: {
        // The rows follow the finger once it has slid further than a tap's tremble.
        const auto *move = static_cast<QMouseEvent *>(event);
        if (m_pressed) {
            m_swiping = m_swiping || (move->position().toPoint() - m_pressedAt).manhattanLength() > GloveTapSlopPx;
            feedScroller(QScroller::InputMove, *move);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto *lift = static_cast<QMouseEvent *>(event);
        const QPoint liftedAt = lift->position().toPoint();
        if (m_pressed)
            feedScroller(QScroller::InputRelease, *lift);
        if (tapped(liftedAt)) {
            m_list->setFocus(Qt::MouseFocusReason);
            m_list->setCurrentRow(m_pressedRow);
            emit chosen();
        }
        m_pressedRow = -1;
        m_pressed = false;
        m_swiping = false;
        return true;
    }
    default:
        return false;
    }
}

// The list's scroller follows the finger as the list itself does not see it.
void OperatorSelection::feedScroller(QScroller::Input input, const QMouseEvent &event) const
{
    QScroller::scroller(m_list->viewport())
        ->handleInput(input, event.position(), static_cast<qint64>(event.timestamp()));
}

bool OperatorSelection::tapped(const QPoint &liftedAt) const
{
    return m_pressedRow >= 0 && !m_swiping && (liftedAt - m_pressedAt).manhattanLength() <= GloveTapSlopPx &&
           m_list->indexAt(liftedAt).row() == m_pressedRow;
}
