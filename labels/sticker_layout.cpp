/*
 * Works out what a band prints for one row: it filters the objects by visibility, fills in their
 * fields, then lets a highlight replace font and fill. The template and the row are only read, and
 * field names are upper-cased before each lookup in the row.
 */
#include "labels/sticker_layout.h"

namespace {

bool isRemnant(const RemnantRule &rule, const StickerRow &row)
{
    return row.value(rule.field.toUpper()) == rule.equals;
}

// The show list wins over the hide list and over the designed visibility: its objects appear on
// remnants alone. The hide list only takes objects away from remnants.
bool isVisible(const StickerTemplate &stickerTemplate, const StickerObject &item, const StickerRow &row)
{
    if (!stickerTemplate.remnant)
        return item.visible;
    const RemnantRule &rule = *stickerTemplate.remnant;
    const bool remnant = isRemnant(rule, row);
    if (rule.show.contains(item.name))
        return remnant;
    if (rule.hide.contains(item.name) && remnant)
        return false;
    return item.visible;
}

const HighlightRule *matchingHighlight(const StickerTemplate &stickerTemplate, const StickerObject &item,
                                       const StickerRow &row)
{
    for (const HighlightRule &rule : stickerTemplate.highlights) {
        if (rule.object != item.name)
            continue;
        // Where the text occurs first, counted from 1; not found counts as 0.
        const qsizetype position = row.value(rule.field.toUpper()).indexOf(rule.contains) + 1;
        // With "16" sought in "4М1-16-4М1" the position is 5, so a fromPosition up to 5 matches.
        // The first matching rule in template order wins.
        if (position >= rule.fromPosition)
            return &rule;
    }
    return nullptr;
}

} // namespace

QString expandFields(const QString &text, const StickerRow &row)
{
    QString result;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : fieldReferencePattern().globalMatch(text)) {
        result += QStringView(text).mid(last, match.capturedStart() - last);
        // Matches run over the original text, so brackets inside a row's value are not expanded
        // again.
        result += row.value(match.captured(1).toUpper());
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

QList<PlacedObject> layoutBand(const StickerTemplate &stickerTemplate, const StickerBand &band, const StickerRow &row)
{
    QList<PlacedObject> placed;
    for (const StickerObject &item : band.objects) {
        if (!isVisible(stickerTemplate, item, row))
            continue;
        // Points into band.objects, so the result must not outlive the band or a change to its
        // list.
        PlacedObject object{&item, expandFields(item.text, row), item.font, std::nullopt};
        if (const HighlightRule *rule = matchingHighlight(stickerTemplate, item, row)) {
            object.font = rule->font;
            object.fill = rule->fill;
        }
        placed << object;
    }
    return placed;
}
