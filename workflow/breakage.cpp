/*
 * Works out which pieces can be marked broken and turns the operator's answer into a booking. A
 * press of the button or a scan ends in choiceWanted() or in a message; the answer comes back
 * later through markBroken(), which hands the piece to the writer and flags its position in the
 * production record. The writer then reports back: a written piece goes out as pieceBooked(), one
 * booked earlier is told to the operator with the earlier details. The last cut is kept from
 * positionCut, so it outlives a change of position or order.
 */
#include "workflow/breakage.h"

#include "core/number_format.h"
#include "core/operator_messages.h"
#include "core/start_folder.h"
#include "workflow/broken_piece_writer.h"
#include "workflow/order_session.h"
#include "workflow/production_record.h"

namespace {

QString lastCutKind()
{
    return QStringLiteral("Последняя порезанная");
}

// The text of earlier follows the word before it directly, so it is either empty or starts with
// its own space and bracket. Both values go into one arg() call, so a "%2" inside a reason is not
// taken for a placeholder.
QString markedTwiceText(const BrokenPiece &piece, const QString &earlier)
{
    return QStringLiteral("Деталь уже отмечена как бой%1: %2. Второй раз она не записана.")
        .arg(earlier, pieceDescription(piece, 0));
}

// The order counts by its source fingerprint, not its name: two orders of the same name remain
// different pieces.
PieceIdentity identityOf(const BrokenPiece &piece)
{
    return {piece.station, piece.orderSource, piece.positionNum, piece.copy};
}

} // namespace

QString pieceDescription(const BrokenPiece &piece, int copies)
{
    QString text = QStringLiteral("Заказ ") + piece.orderName + QStringLiteral(", поз. ") +
                   QString::number(piece.positionNum) + QStringLiteral(", ") + NumberFormat::general(piece.targetMm);
    // A width of zero or less is left out: target 1200 without a width reads "1200 мм", not "1200
    // × 0 мм".
    if (piece.widthMm > 0)
        text += QStringLiteral(" × ") + NumberFormat::general(piece.widthMm);
    // With several copies the choice's copy buttons say which one.
    if (copies > 1)
        return text + QStringLiteral(" мм, ") + QString::number(copies) + QStringLiteral(" экз.");
    return text + QStringLiteral(" мм, экз. ") + QString::number(piece.copy);
}

Breakage::Breakage(OrderSession &session, ProductionRecord &record, BrokenPieceWriter &writer,
                   const StartFolder &startFolder, OperatorMessages &messages, QObject *parent)
    : QObject(parent), m_session(session), m_record(record), m_writer(writer), m_startFolder(startFolder),
      m_messages(messages)
{
    connect(&record, &ProductionRecord::positionCut, this, &Breakage::rememberCut);
    connect(&writer, &BrokenPieceWriter::written, this, &Breakage::pieceBooked);
    connect(&writer, &BrokenPieceWriter::bookedAlready, this, &Breakage::tellMarkedBefore);
}

QList<BreakageCandidate> Breakage::candidates() const
{
    QList<BreakageCandidate> candidates;
    if (m_lastCut)
        candidates << *m_lastCut;
    // Neither candidate has a copy chosen yet, so a position that was just cut and is still
    // current has the same identity in both and is listed once, as the last cut.
    if (std::optional<BreakageCandidate> current = loadedPiece(QStringLiteral("Текущая"), m_session.currentIndex())) {
        if (!m_lastCut || identityOf(m_lastCut->piece) != identityOf(current->piece))
            candidates << *current;
    }
    return candidates;
}

void Breakage::chooseBreakage()
{
    const QList<BreakageCandidate> pieces = candidates();
    if (pieces.isEmpty()) {
        showMessageLater(m_messages, QStringLiteral("Нет детали, которую можно отметить как бой: ни одна ещё не "
                                                    "порезана, и текущей позиции нет."));
        return;
    }
    emit choiceWanted(pieces, reasons());
}

void Breakage::chooseBreakageOf(const PieceIdentity &piece)
{
    const OrderSession::Order &order = m_session.order();
    if (piece.station == stationName() && piece.orderSource == order.fingerprint) {
        // Searched by the position's number, which need not match its place in the list.
        for (int index = 0; index < order.positions.size(); ++index) {
            if (order.positions.at(index).num != piece.position)
                continue;
            // A copy outside the position's range is no piece of this order: copy 3 of a position
            // with 2 copies falls through to the message below.
            if (std::optional<BreakageCandidate> scanned = loadedPiece(QStringLiteral("Отсканированная"), index);
                scanned && piece.copy >= 1 && piece.copy <= scanned->copies) {
                scanned->piece.copy = piece.copy;
                emit choiceWanted({*scanned}, reasons());
                return;
            }
        }
    }
    showMessageLater(m_messages,
                     QStringLiteral("Деталь %1 не из заказа, загруженного на этой станции: её бой отмечается по её "
                                    "записи.")
                         .arg(pieceCode(piece)));
}

void Breakage::chooseBreakageOf(const BrokenPiece &piece)
{
    // Two empty fingerprints would compare equal without naming any order, so a piece with no
    // source is never matched to the loaded one.
    if (piece.station == stationName() && piece.orderSource == m_session.order().fingerprint &&
        !piece.orderSource.isEmpty()) {
        chooseBreakageOf(identityOf(piece));
        return;
    }
    // The record does not tell how many copies the position had, so the piece's own number serves
    // as the count: copy 3 gives 3, copy 0 gives 1. Order id 0 keeps the writer from looking up
    // job lines.
    emit choiceWanted({BreakageCandidate{QStringLiteral("Отсканированная"), piece, std::max(1, piece.copy), 0}},
                      reasons());
}

void Breakage::markBroken(const BreakageCandidate &candidate, int copy, const QString &reason)
{
    BrokenPiece piece = candidate.piece;
    piece.copy = copy;
    // The copy is part of the identity, so the code can be made only after the chosen copy is set.
    piece.pieceCode = pieceCode(identityOf(piece));
    if (m_writer.holds(piece.pieceCode)) {
        showMessageLater(m_messages, markedTwiceText(piece, QString()));
        return;
    }
    // Time and station together identify this marking: the writer compares them to tell its own
    // repeated write from somebody else's booking.
    piece.markedAt = now();
    piece.markedBy = stationName();
    piece.reason = reason;
    m_writer.book({piece, candidate.orderId});
    // The row is flagged before the database has answered; if an earlier booking turns up,
    // tellMarkedBefore() flags it again with that booking's reason.
    m_record.pieceBroken(piece.orderName, piece.orderSource, piece.positionNum, reason);
}

QStringList Breakage::reasons() const
{
    return m_startFolder.breakageReasons();
}

// What a cut leaves to mark: the piece of its position as the loaded order
// holds it, or, when another order was loaded meanwhile, what the cut record
// kept of it.
void Breakage::rememberCut(const OrderedPosition &cut)
{
    if (m_session.isCurrentLoad(cut.position)) {
        m_lastCut = loadedPiece(lastCutKind(), cut.position.index);
        return;
    }
    // Without the loaded order there is no label count or order id: the piece counts as a single
    // copy and gets no job lines.
    BrokenPiece piece;
    piece.station = stationName();
    piece.orderName = cut.orderName;
    piece.orderSource = cut.orderFingerprint;
    piece.positionNum = cut.num;
    piece.targetMm = double(cut.targetMm);
    m_lastCut = BreakageCandidate{lastCutKind(), piece, 1, 0};
}

std::optional<BreakageCandidate> Breakage::loadedPiece(const QString &kind, int index) const
{
    const OrderSession::Order &order = m_session.order();
    // An index outside the order gives no candidate, which lets candidates() pass the current
    // index unchecked.
    if (index < 0 || index >= order.positions.size())
        return std::nullopt;
    const OrderPosition &position = order.positions.at(index);
    BrokenPiece piece;
    piece.station = stationName();
    piece.orderName = order.name;
    piece.orderSource = order.fingerprint;
    piece.positionNum = position.num;
    piece.targetMm = double(position.targetMm.value_or(0));
    piece.widthMm = position.widthMm;
    // A position without label rows still is one piece, so the count never drops below 1.
    return BreakageCandidate{kind, piece, std::max(1, position.labelRows), order.id};
}

void Breakage::tellMarkedBefore(const BrokenPiece &earlier, const BrokenPiece &refused)
{
    // The row shows the reason the piece is booked with.
    m_record.pieceBroken(earlier.orderName, earlier.orderSource, earlier.positionNum, earlier.reason);
    showMessageLater(
        m_messages, markedTwiceText(refused, QStringLiteral(" (") + earlier.reason + QStringLiteral(", ") +
                                                 earlier.markedBy + QStringLiteral(", ") +
                                                 earlier.markedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")) + u')'));
}

// Read once: the station's name does not change while it runs.
QString Breakage::stationName() const
{
    if (m_stationName.isNull())
        m_stationName = m_startFolder.stationName();
    return m_stationName;
}
