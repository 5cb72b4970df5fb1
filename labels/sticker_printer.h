#pragma once

#include <QString>

// Prints the label rows of one position, given by its COORDINATESID, without
// a dialog. The caller goes on whatever happens: a failure is reported by the
// printer to whoever listens, never by holding the caller.
class StickerPrinter
{
public:
    virtual ~StickerPrinter() = default;
    virtual void printSticker(const QString &coordinatesId) = 0;
};
