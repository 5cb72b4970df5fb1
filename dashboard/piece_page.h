#pragma once

#include "dashboard/piece_record.h"

#include <QByteArray>
#include <QString>

// The piece view as a page of its own: every outside text escaped, no
// script, the page's style sheet.
QByteArray piecePage(const PieceRecord &piece);

// The page for a code that finds no piece: damaged tells a text that is no
// piece code at all from a code that matches nothing recorded. The code is
// shown as the text it was.
QByteArray pieceMissingPage(const QString &code, bool damaged);

// The page while the database cannot be read.
QByteArray pieceUnreachablePage(const QString &text);
