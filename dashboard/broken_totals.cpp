#include "dashboard/broken_totals.h"

void BrokenOutput::add(const BrokenPiece &piece)
{
    ++pieces;
    if (piece.widthMm > 0 && piece.targetMm > 0)
        squareMetres += piece.targetMm * piece.widthMm / 1e6;
    else
        ++piecesWithoutSize;
    ++reasons[piece.reason];
}

BrokenTotals brokenTotals(const QList<BrokenPiece> &pieces)
{
    BrokenTotals totals;
    for (const BrokenPiece &piece : pieces) {
        totals.stations[piece.station].add(piece);
        totals.line.add(piece);
    }
    return totals;
}
