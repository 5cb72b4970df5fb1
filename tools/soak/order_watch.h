#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class OrderSession;

// Watches the cycle monitor work through the current order, as an operator
// standing at the machine would: the order is done once the stop has come
// down for the last position's piece and the monitor has let the cut go
// (no piece under the stop any more). Looks every few milliseconds, also inside the
// station's own pauses; the shortest state it must see lasts a whole cut.
class OrderWatch : public QObject
{
    Q_OBJECT
public:
    explicit OrderWatch(const OrderSession &session);

    enum class Outcome
    {
        Done,
        Stalled // nothing moved for stallMs
    };

    // Called before the order is chosen: forgets the order before.
    void beginOrder();
    // Runs the event loop until the current order is done or stalls.
    Outcome waitForOrder(int stallMs);

private:
    void look();

    const OrderSession &m_session;
    QElapsedTimer m_clock;
    QTimer m_timer;
    bool m_loweredAtLast = false;
    bool m_done = false;
    int m_lastRow = -2;
    int m_lastFlag = -1;
    qint64 m_lastChangeMs = 0;
};
