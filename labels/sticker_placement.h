#pragma once

#include "labels/sticker_row.h"
#include "labels/sticker_template.h"

#include <QList>
#include <QString>

// What would print differently from how the designer shows an object: a text
// cut at its box, an object partly past the printable edge (cut there),
// wholly beyond it (left out of every sticker), or printed over another.
struct PlacementWarning
{
    enum class Kind
    {
        ContentCut,
        PastPrintableEdge,
        OutsideSticker,
        Overlap
    };

    QString object;
    Kind kind;
    // For the installer: what the object shows and what happens to it.
    QString text;

    bool operator==(const PlacementWarning &) const = default;
};

// The warnings of every object for one row, in drawing order. Positions are
// checked for every object; whether the content fits is checked for the
// objects the row shows, with the row's values filled in. Two objects that
// print on one sticker, a normal or a remnant one, and cover each other
// within the printable area give one overlap warning, on the one drawn later.
QList<PlacementWarning> checkPlacement(const StickerTemplate &stickerTemplate, const StickerRow &row);
