/*
 * Numbers the label rows of one position and writes each row's piece code, or its page address,
 * into the PIECE field.
 */
#include "labels/sticker_piece.h"

#include "core/piece_code.h"

#include <algorithm>
#include <numeric>

QString pieceField()
{
    return QStringLiteral("PIECE");
}

void addPieceCodes(QList<StickerRow> &rows, const QString &station, const PrintedPosition &position,
                   const QString &pageAddress)
{
    const QString id = QStringLiteral("STICKERSID");
    QList<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    if (std::all_of(rows.cbegin(), rows.cend(), [&id](const StickerRow &row) { return row.contains(id); })) {
        std::stable_sort(order.begin(), order.end(), [&rows, &id](qsizetype a, qsizetype b) {
            return rows.at(a).value(id).toLongLong() < rows.at(b).value(id).toLongLong();
        });
    }
    // The rows stay in place and their indices are sorted instead: ids 12, 9, 10 give 1, 2, 0, so
    // the first row becomes copy 3.
    for (qsizetype copy = 0; copy < order.size(); ++copy) {
        const QString code = pieceCode({station, position.orderSource, position.num, int(copy) + 1});
        rows[order.at(copy)].insert(pieceField(), pieceAddress(pageAddress, code));
    }
}
