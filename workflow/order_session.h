#pragma once

#include "jobs/job_import.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One position of the chosen order, as the station holds it.
struct OrderPosition
{
    int num = 0;
    std::optional<long double> targetMm; // none when the job file gave no length
    bool cut = false;                    // cut now or in an earlier run of the same job file
    double widthMm = 0;                  // K2 of the job file; 0 when it gave none
    int labelRows = 0;                   // its label rows: one piece each
    // Why one of its pieces was found broken; empty while none is. A broken
    // piece is not done, whether its cut is booked or not.
    QString brokenReason{};

    bool done() const { return cut && brokenReason.isEmpty(); }
};

// A position of one particular load of an order: loading an order (again)
// starts a new load, so a request made for a position of an earlier load
// never acts on the positions that replaced it.
struct PositionRef
{
    quint64 load = 0;
    int index = -1;

    bool isValid() const { return index >= 0; }
    friend bool operator==(const PositionRef &, const PositionRef &) = default;
};

// A position with what the cut record keeps of it and of its order: a cut
// or a skip may be booked after the operator has moved to another position
// or order.
struct OrderedPosition
{
    PositionRef position; // invalid when no position was current
    QString orderName;
    QString orderFingerprint;
    int num = 0;
    long double targetMm = 0;
    int orderPositions = 0;
    bool byHand = false; // a piece cut at a length sent by hand, at no position
};

// The piece the stop was lowered for, until it is cut or taken away: the
// position current then.
using PieceUnderStop = OrderedPosition;

// Where the line is: the stored orders, the chosen order with its positions,
// the current position and the piece under the stop. The lists on the screen
// render it; the order sequence, the cycle monitor and the cut record change
// it and hear of each other's changes through it.
class OrderSession : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The orders of the job now stored, in list order.
    void setOrders(const QList<StoredOrder> &orders);
    const QList<StoredOrder> &orders() const { return m_orders; }

    // The job file the stored orders came from; its folder holds the pictures.
    void setJobFile(const QString &path) { m_jobFile = path; }
    const QString &jobFile() const { return m_jobFile; }

    // A new load of an order: its positions replace the previous ones and
    // no position is current yet.
    struct Order
    {
        int listIndex = -1;
        int id = 0;
        QString name;
        QString comment;     // the sheet description
        QString fingerprint; // the order's content, as the cut record tells job files apart
        QList<OrderPosition> positions;
    };
    void loadOrder(Order order);
    const Order &order() const { return m_order; }
    int chosenOrderIndex() const { return m_order.listIndex; }
    // The first part of the picture names: the first six characters of the
    // order's list entry with surrounding blanks removed.
    QString orderTag() const;

    const QList<OrderPosition> &positions() const { return m_order.positions; }
    int currentIndex() const { return m_current; }
    std::optional<OrderPosition> currentPosition() const;
    PositionRef currentRef() const { return {m_load, m_current}; }
    // The current position as the record books it; empty when none is current.
    std::optional<OrderedPosition> currentOrderedPosition() const;
    bool isCurrentLoad(const PositionRef &ref) const { return ref.load == m_load; }

    void setCurrent(int index);
    void markCut(int index);
    // A piece of the position at index was found broken, for reason.
    void markBroken(int index, const QString &reason);
    // The positions done: cut, and none of their pieces broken.
    int cutCount() const;

    // The stop went down for a piece at the current position (or with none).
    void pieceLoweredAtCurrent();
    // The stop went down for a piece at a length sent by hand: no position's piece.
    void pieceLoweredByHand(long double targetMm);
    const std::optional<PieceUnderStop> &piece() const { return m_piece; }
    // The piece under the stop is cut or gone: returns it and forgets it.
    std::optional<PieceUnderStop> takePiece();

    // The target the target display shows (it lags the current position by
    // the position run's sends for the first position of an order).
    void setShownTarget(long double mm);
    long double shownTarget() const { return m_shownTarget; }

signals:
    void ordersChanged();
    void orderLoaded();
    void currentChanged(int index);
    // The position at index was marked cut or broken.
    void positionMarked(int index);
    void shownTargetChanged(long double mm);

private:
    QList<StoredOrder> m_orders;
    QString m_jobFile;
    Order m_order;
    quint64 m_load = 0;
    int m_current = -1;
    std::optional<PieceUnderStop> m_piece;
    long double m_shownTarget = 0;
};
