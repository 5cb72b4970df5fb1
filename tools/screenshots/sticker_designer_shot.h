#pragma once

#include <QString>

class StickerReport;

// The sticker designer as it opens on a 1024 x 768 screen for the position
// coordinatesId, the order number chosen; saved as a PNG at imagePath.
void takeStickerDesignerShot(StickerReport &report, const QString &coordinatesId, const QString &imagePath);
