#pragma once

#include "core/piece_code.h"
#include "database/broken_pieces.h"

#include <QDateTime>
#include <QString>

// A row of the record of broken pieces as a station books it, for tests
// that fill the record by hand; the lengths stay 0 (not known).
inline BrokenPiece brokenPieceRow(const PieceIdentity &identity, const QString &order, const QString &reason,
                                  const QDateTime &markedAt, const QString &markedBy)
{
    BrokenPiece booked;
    booked.markedAt = markedAt;
    booked.markedBy = markedBy;
    booked.pieceCode = pieceCode(identity);
    booked.station = identity.station;
    booked.orderName = order;
    booked.orderSource = identity.orderSource;
    booked.positionNum = identity.position;
    booked.copy = identity.copy;
    booked.reason = reason;
    return booked;
}
