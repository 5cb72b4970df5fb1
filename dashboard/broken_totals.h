#pragma once

#include "database/broken_pieces.h"

#include <QList>
#include <QMap>
#include <QString>

// Pieces booked broken, with their area (length times width, when the job
// said the width) and how many for each reason.
struct BrokenOutput
{
    int pieces = 0;
    double squareMetres = 0;
    int piecesWithoutSize = 0;
    QMap<QString, int> reasons;

    void add(const BrokenPiece &piece);
};

// The span's broken pieces by the station that cut them, and the line's.
struct BrokenTotals
{
    QMap<QString, BrokenOutput> stations;
    BrokenOutput line;
};

BrokenTotals brokenTotals(const QList<BrokenPiece> &pieces);
