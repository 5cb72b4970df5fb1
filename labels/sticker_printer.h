#pragma once

#include <QString>

// Prints the sticker of one position (its COORDINATESID) without a dialog.
// A print that fails is reported by the printer; the station goes on.
class StickerPrinter
{
public:
    virtual ~StickerPrinter() = default;
    virtual void printSticker(const QString &coordinatesId) = 0;
};
