#pragma once

#include "labels/sticker_row.h"

#include <QImage>
#include <QList>

#include <functional>

struct StickerTemplate;

// Writes a picture as a compact PNG; throws StationError when it cannot.
void saveShot(const QImage &image, const QString &path);

// Lets the event loop run until the condition holds; throws StationError
// naming what was awaited when it does not hold within the time.
void waitUntil(const std::function<bool()> &condition, const QString &what, int timeoutMs = 20000);

// The stickers of the given rows as they print, one under the other, each on
// its 100 x 35 mm label with the label's edge drawn in grey.
QImage stickerSheet(const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows, int dotsPerInch);
