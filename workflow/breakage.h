#pragma once

#include "core/piece_code.h"
#include "database/broken_pieces.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class BrokenPieceWriter;
class OperatorMessages;
class OrderSession;
class ProductionRecord;
class StartFolder;
struct OrderedPosition;

// A piece the operator may mark broken, as the choice shows it: which one it
// is (the last cut, the current one, a scanned one) and the piece with its
// order, position, size and first copy; the operator picks the copy when its
// position prints several label rows.
struct BreakageCandidate
{
    QString kind;
    BrokenPiece piece;
    int copies = 1;
    int orderId = 0; // its order's row in the job tables; 0 when not loaded here

    bool operator==(const BreakageCandidate &) const = default;
};

// "Заказ 240117, поз. 3, 1200 × 600 мм, экз. 2": the piece as the operator
// finds it on the table; "…, 2 экз." for a position of several copies, of
// which the choice then asks for one.
QString pieceDescription(const BrokenPiece &piece, int copies);

// The owner of breakage: which pieces can be marked broken now, the marking
// with the operator's reason (booked through the writer, never instead of
// the cut), and what the operator is told when a piece was marked before.
// The choice itself is a view's: choiceWanted() asks for it, markBroken()
// takes the answer, and nothing in the cycle waits in between.
class Breakage : public QObject
{
    Q_OBJECT
public:
    Breakage(OrderSession &session, ProductionRecord &record, BrokenPieceWriter &writer, const StartFolder &startFolder,
             OperatorMessages &messages, QObject *parent = nullptr);

    // The last piece cut (the default) and the current position's piece, as
    // far as there are such and they are not the same piece.
    QList<BreakageCandidate> candidates() const;

    // The "Бой" button: asks for the choice among candidates(); tells the
    // operator when there is no piece to mark.
    void chooseBreakage();
    // A piece found by its code (a scan): one of the loaded order's pieces,
    // or one the caller knows the rest of (its record); asks for the choice.
    void chooseBreakageOf(const PieceIdentity &piece);
    void chooseBreakageOf(const BrokenPiece &piece);

    // The operator's answer: the piece of candidate with that copy, for reason.
    void markBroken(const BreakageCandidate &candidate, int copy, const QString &reason);

    // The reasons the operator picks from, as the installer set them.
    QStringList reasons() const;

    // The clock of the markings; the wall clock unless a test sets one.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

signals:
    void choiceWanted(const QList<BreakageCandidate> &candidates, const QStringList &reasons);
    // A piece's breakage is in the database, with the job-file lines a
    // remake needs (empty when its order was not loaded here).
    void pieceBooked(const BrokenPiece &piece);

private:
    void rememberCut(const OrderedPosition &cut);
    std::optional<BreakageCandidate> loadedPiece(const QString &kind, int index) const;
    void tellMarkedBefore(const BrokenPiece &earlier, const BrokenPiece &refused);
    QString stationName() const;

    OrderSession &m_session;
    ProductionRecord &m_record;
    BrokenPieceWriter &m_writer;
    const StartFolder &m_startFolder;
    OperatorMessages &m_messages;
    std::optional<BreakageCandidate> m_lastCut;
    mutable QString m_stationName;
};
