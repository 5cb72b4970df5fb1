#pragma once

#include "labels/sticker_row.h"

#include <QList>
#include <QString>

// The position whose label rows print, as the order session knows it.
struct PrintedPosition
{
    QString orderSource; // the order's content digest, as the cut record keeps it
    int num = 0;
};

// The field a template names to print a label row's piece code: [PIECE].
QString pieceField();

// Gives each label row of one position the text its QR code carries, in
// pieceField(): the piece's code (core/piece_code.h), as an address of the
// office page's piece view when pageAddress is set. A row's copy number is
// its place among the position's rows by STICKERSID, the order the job file
// lists them in, so the same file imported again gives the same codes; rows
// without STICKERSID count in the order given.
void addPieceCodes(QList<StickerRow> &rows, const QString &station, const PrintedPosition &position,
                   const QString &pageAddress);
