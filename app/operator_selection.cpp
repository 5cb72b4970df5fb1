/*
 * Emits chosen for a click at once, but for a key press only if it moved the current row.
 */
#include "app/operator_selection.h"

#include <QEvent>
#include <QListWidget>

OperatorSelection::OperatorSelection(QListWidget *list) : QObject(list), m_list(list)
{
    connect(list, &QListWidget::itemClicked, this, &OperatorSelection::chosen);
    list->installEventFilter(this);
}

bool OperatorSelection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        // The list moves its selection after this filter; look once it has.
        const int before = m_list->currentRow();
        // Pressing Up on row 0 leaves the row at 0, so nothing is emitted.
        QMetaObject::invokeMethod(
            this,
            [this, before] {
                if (m_list->currentRow() != before)
                    emit chosen();
            },
            Qt::QueuedConnection);
    }
    // Returning true would keep the key from the list.
    return false;
}
