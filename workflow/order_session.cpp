/*
 * Keeps the chosen order, its current position and the piece under the stop, and signals changes
 * after the fields are updated, so directly connected slots read the new state. loadOrder comes
 * before setCurrent, whose index refers to that load's positions. The piece is a copy and outlives
 * a new load until takePiece hands it over; piece changes send no signal.
 */
#include "workflow/order_session.h"

#include "workflow/position_texts.h"

#include <algorithm>
#include <utility>

void OrderSession::setOrders(const QList<StoredOrder> &orders)
{
    m_orders = orders;
    emit ordersChanged();
}

void OrderSession::loadOrder(Order order)
{
    m_order = std::move(order);
    // A reference {3, 1} taken before this load no longer equals {4, 1} after it, even at the same
    // index.
    ++m_load;
    // Reset so that setCurrent(0) counts as a change and signals again for the new order.
    m_current = -1;
    emit orderLoaded();
}

QString OrderSession::orderTag() const
{
    return ::orderTag(m_order.id, m_order.name);
}

std::optional<OrderPosition> OrderSession::currentPosition() const
{
    if (m_current < 0 || m_current >= m_order.positions.size())
        return std::nullopt;
    return m_order.positions.at(m_current);
}

void OrderSession::setCurrent(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    emit currentChanged(index);
}

void OrderSession::markCut(int index)
{
    // A repeated mark sends no second signal.
    if (index < 0 || index >= m_order.positions.size() || m_order.positions.at(index).cut)
        return;
    m_order.positions[index].cut = true;
    emit positionMarked(index);
}

void OrderSession::markBroken(int index, const QString &reason)
{
    if (index < 0 || index >= m_order.positions.size() || m_order.positions.at(index).brokenReason == reason)
        return;
    m_order.positions[index].brokenReason = reason;
    emit positionMarked(index);
}

int OrderSession::cutCount() const
{
    return int(std::count_if(m_order.positions.cbegin(), m_order.positions.cend(),
                             [](const OrderPosition &position) { return position.done(); }));
}

std::optional<OrderedPosition> OrderSession::currentOrderedPosition() const
{
    const std::optional<OrderPosition> position = currentPosition();
    if (!position)
        return std::nullopt;
    return OrderedPosition{currentRef(),
                           m_order.name,
                           m_order.fingerprint,
                           position->num,
                           position->targetMm.value_or(0),
                           int(m_order.positions.size())};
}

void OrderSession::pieceLoweredAtCurrent()
{
    // With no current position a default piece with an invalid reference is stored, so piece()
    // still reports one under the stop.
    m_piece = currentOrderedPosition().value_or(PieceUnderStop{});
}

void OrderSession::pieceLoweredByHand(long double targetMm)
{
    PieceUnderStop piece;
    piece.targetMm = targetMm;
    piece.byHand = true;
    m_piece = piece;
}

std::optional<PieceUnderStop> OrderSession::takePiece()
{
    return std::exchange(m_piece, std::nullopt);
}

void OrderSession::setShownTarget(long double mm)
{
    m_shownTarget = mm;
    emit shownTargetChanged(mm);
}
