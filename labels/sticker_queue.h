#pragma once

#include "labels/sticker_row.h"
#include "labels/sticker_template.h"

#include <QList>
#include <QString>

// Prints the stickers, one page per label row, on a printer queue of the
// system's print service; an empty name means the system's default printer.
// Before anything is sent the queue must exist and take jobs: a missing,
// paused or rejecting queue throws StationError naming the queue and what is
// wrong, and nothing is queued, so no sticker comes out later for a piece
// that is already cut.
void printStickersToQueue(const QString &queueName, const StickerTemplate &stickerTemplate,
                          const QList<StickerRow> &rows);
