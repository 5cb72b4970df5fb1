#pragma once

// Prints the sticker of the current position (stickerCoordId of the station
// state) without a dialog. Failures reach the operator as messages; the
// station goes on.
class StickerPrinter
{
public:
    virtual ~StickerPrinter() = default;
    virtual void PrintSticker() = 0;
};
