#pragma once

#include <QObject>
#include <QPointer>

class OperatorMessages;
class OrderSequencer;
class OrderSession;
class QListWidget;

// The order list and the position list as renderings of the order session:
// the entries as the operators know them, the current position selected and
// kept in view, positions cut shown green, a broken piece's position red
// with its reason. A choice the operator makes goes
// to the order sequence by index; nothing is read back out of an entry.
class SessionLists : public QObject
{
    Q_OBJECT
public:
    // The order entry's data under this role is the order's id.
    static constexpr int OrderIdRole = Qt::UserRole;

    SessionLists(OrderSession &session, OrderSequencer &sequencer, QListWidget *orders, QListWidget *positions,
                 OperatorMessages &messages, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keepCurrentInView();
    void showOrders();
    void showPositions();
    void showCurrent(int index);
    void showMark(int index);

    OrderSession &m_session;
    QListWidget *m_orders;
    // Also watched while the window is torn down: the list may be gone
    // before a call queued for it comes.
    QPointer<QListWidget> m_positions;
    // Only compared with, never asked: its last events come while the list
    // it belongs to is already being destroyed.
    const QObject *m_positionsViewport;
};
