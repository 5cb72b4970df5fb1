/*
 * A 5 ms timer samples the session, stamping each change and latching m_done, while waitForOrder
 * spins a nested event loop until that latch or a stall. Without beginOrder before an order, the
 * previous latch would end the wait at the first check.
 */
#include "order_watch.h"

#include "workflow/order_session.h"

#include <QEventLoop>

OrderWatch::OrderWatch(const OrderSession &session) : m_session(session)
{
    m_clock.start();
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &OrderWatch::look);
    m_timer.start();
}

void OrderWatch::look()
{
    const int row = m_session.currentIndex();
    const int flag = m_session.piece() ? 1 : 0;
    if (row != m_lastRow || flag != m_lastFlag) {
        m_lastRow = row;
        m_lastFlag = flag;
        m_lastChangeMs = m_clock.elapsed();
    }
    // Without the empty check, a row of -1 would match size() - 1 of an empty list.
    const bool atLast = !m_session.positions().isEmpty() && row == m_session.positions().size() - 1;
    if (atLast && flag == 1)
        m_loweredAtLast = true;
    // No piece is also the state before one arrives, so it counts only once the lowering has been
    // seen.
    if (m_loweredAtLast && flag == 0)
        m_done = true;
}

void OrderWatch::beginOrder()
{
    m_loweredAtLast = false;
    m_done = false;
    m_lastChangeMs = m_clock.elapsed();
}

OrderWatch::Outcome OrderWatch::waitForOrder(int stallMs)
{
    QEventLoop loop;
    QTimer check;
    connect(&check, &QTimer::timeout, &loop, [&] {
        if (m_done || m_clock.elapsed() - m_lastChangeMs > stallMs)
            loop.quit();
    });
    check.start(20);
    loop.exec();
    return m_done ? Outcome::Done : Outcome::Stalled;
}
