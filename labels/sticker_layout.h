#pragma once

#include "labels/sticker_row.h"
#include "labels/sticker_template.h"

#include <QList>
#include <optional>

// One object as it prints on one sticker: its text with the fields filled in
// and the font and fill after the rules.
struct PlacedObject
{
    const StickerObject *object = nullptr;
    QString text;
    StickerFont font;
    std::optional<QColor> fill;
};

// The text with every [FIELD] replaced by the row's value (case of the field
// name ignored; a field the row lacks reads as empty).
QString expandFields(const QString &text, const StickerRow &row);

// The visible objects of a band for one row, in drawing order, after the
// remnant and highlight rules. Each call starts from the designed visibility,
// so one sticker's rules never carry over to the next.
QList<PlacedObject> layoutBand(const StickerTemplate &stickerTemplate, const StickerBand &band, const StickerRow &row);
