#include "app/session_lists.h"

#include "app/operator_selection.h"
#include "core/handler_guard.h"
#include "dialogs/glove_touch.h"
#include "workflow/order_sequencer.h"
#include "workflow/order_session.h"
#include "workflow/position_texts.h"

#include <QEvent>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTimer>

namespace {

const QColor cutColour(198, 239, 206);
const QColor brokenColour(255, 199, 206);

} // namespace

SessionLists::SessionLists(OrderSession &session, OrderSequencer &sequencer, QListWidget *orders,
                           QListWidget *positions, OperatorMessages &messages, QObject *parent)
    : QObject(parent), m_session(session), m_orders(orders), m_positions(positions),
      m_positionsViewport(positions->viewport())
{
    connect(&session, &OrderSession::ordersChanged, this, &SessionLists::showOrders);
    connect(&session, &OrderSession::orderLoaded, this, &SessionLists::showPositions);
    connect(&session, &OrderSession::currentChanged, this, &SessionLists::showCurrent);
    connect(&session, &OrderSession::positionMarked, this, &SessionLists::showMark);
    // Only a choice the operator makes starts a run; selecting the current
    // entry from code does not.
    // A new size lays the rows out anew (long entries wrap), which can move
    // the current position out of view.
    positions->viewport()->installEventFilter(this);
    // A swipe moves the lists (OperatorSelection tells it from a tap).
    sizeScrollBarsForGloves(orders);
    sizeScrollBarsForGloves(positions);
    connectGuarded(new OperatorSelection(orders), &OperatorSelection::chosen, this, messages,
                   [this, &sequencer] { sequencer.openOrder(m_orders->currentRow()); });
    connectGuarded(new OperatorSelection(positions), &OperatorSelection::chosen, this, messages,
                   [this, &sequencer] { sequencer.goToPosition(m_positions->currentRow()); });
}

void SessionLists::showOrders()
{
    const QSignalBlocker blocker(m_orders);
    m_orders->clear();
    // The name whole as the entry's text; the id goes along as the entry's data.
    for (const StoredOrder &order : m_session.orders()) {
        auto *entry = new QListWidgetItem(order.name, m_orders);
        entry->setData(OrderIdRole, order.id);
    }
}

void SessionLists::showPositions()
{
    {
        const QSignalBlocker blocker(m_orders);
        m_orders->setCurrentRow(m_session.chosenOrderIndex());
    }
    const QSignalBlocker blocker(m_positions);
    m_positions->clear();
    const QList<OrderPosition> &positions = m_session.positions();
    for (int index = 0; index < positions.size(); ++index) {
        m_positions->addItem(positionEntryText(positions.at(index).num, positions.at(index).targetMm));
        showMark(index);
    }
}

void SessionLists::showCurrent(int index)
{
    {
        const QSignalBlocker blocker(m_positions);
        m_positions->setCurrentRow(index);
    }
    keepCurrentInView();
}

void SessionLists::keepCurrentInView()
{
    if (!m_positions)
        return;
    if (QListWidgetItem *item = m_positions->currentItem())
        m_positions->scrollToItem(item);
}

bool SessionLists::eventFilter(QObject *watched, QEvent *event)
{
    // After the list has laid its rows out for the new size.
    if (watched == m_positionsViewport && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &SessionLists::keepCurrentInView);
    return false;
}

// Cut shows green; a broken piece red with its reason under the entry,
// whether its cut is booked or not: the position is not done.
void SessionLists::showMark(int index)
{
    QListWidgetItem *item = m_positions->item(index);
    if (!item || index >= m_session.positions().size())
        return;
    const OrderPosition &position = m_session.positions().at(index);
    QString text = positionEntryText(position.num, position.targetMm);
    if (!position.brokenReason.isEmpty()) {
        text += u'\n' + brokenMarkText(position.brokenReason);
        item->setBackground(brokenColour);
    } else if (position.cut) {
        item->setBackground(cutColour);
    }
    item->setText(text);
}
