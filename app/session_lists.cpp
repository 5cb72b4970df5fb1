#include "app/session_lists.h"

#include "app/operator_selection.h"
#include "core/handler_guard.h"
#include "workflow/order_sequencer.h"
#include "workflow/order_session.h"
#include "workflow/position_texts.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace {

const QColor cutColour(198, 239, 206);

} // namespace

SessionLists::SessionLists(OrderSession &session, OrderSequencer &sequencer, QListWidget *orders,
                           QListWidget *positions, OperatorMessages &messages, QObject *parent)
    : QObject(parent), m_session(session), m_orders(orders), m_positions(positions)
{
    connect(&session, &OrderSession::ordersChanged, this, &SessionLists::showOrders);
    connect(&session, &OrderSession::orderLoaded, this, &SessionLists::showPositions);
    connect(&session, &OrderSession::currentChanged, this, &SessionLists::showCurrent);
    connect(&session, &OrderSession::positionMarked, this, &SessionLists::markCut);
    // Only a choice the operator makes starts a run; selecting the current
    // entry from code does not.
    connectGuarded(new OperatorSelection(orders), &OperatorSelection::chosen, this, messages,
                   [this, &sequencer] { sequencer.openOrder(m_orders->currentRow()); });
    connectGuarded(new OperatorSelection(positions), &OperatorSelection::chosen, this, messages,
                   [this, &sequencer] { sequencer.goToPosition(m_positions->currentRow()); });
}

void SessionLists::showOrders()
{
    const QSignalBlocker blocker(m_orders);
    m_orders->clear();
    for (const StoredOrder &order : m_session.orders())
        m_orders->addItem(orderEntryText(order.id, order.name));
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
        if (positions.at(index).cut)
            markCut(index);
    }
}

void SessionLists::showCurrent(int index)
{
    const QSignalBlocker blocker(m_positions);
    m_positions->setCurrentRow(index);
    if (QListWidgetItem *item = m_positions->item(index))
        m_positions->scrollToItem(item);
}

void SessionLists::markCut(int index)
{
    if (QListWidgetItem *item = m_positions->item(index))
        item->setBackground(cutColour);
}
