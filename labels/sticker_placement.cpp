#include "labels/sticker_placement.h"

#include "labels/sticker_fields.h"
#include "labels/sticker_layout.h"
#include "labels/sticker_renderer.h"

#include <algorithm>

namespace {

// The band's top on the sticker, as the sticker is printed: the title first
// (on the first sticker of a print), then the data band; the footer at the
// bottom of the printable area.
double bandTopMm(const StickerTemplate &stickerTemplate, const StickerBand &band)
{
    // With 40 mm printable height and a 6 mm footer, the footer's top is at 34. A data band below
    // a 5 mm title starts at 5, so in its own coordinates the printable area starts at -5.
    const double printableHeight = stickerTemplate.page.printableHeightMm();
    const StickerBand *title = stickerTemplate.band(StickerBand::Kind::ReportTitle);
    switch (band.kind) {
    case StickerBand::Kind::ReportTitle:
        return 0;
    case StickerBand::Kind::MasterData:
        return title ? title->heightMm : 0;
    case StickerBand::Kind::PageFooter:
        return printableHeight - band.heightMm;
    }
    return 0;
}

QString objectWords(const StickerObject &item)
{
    return u'«' + objectCaption(item) + QStringLiteral("» (") + item.name + u')';
}

QString warningText(const StickerObject &item, PlacementWarning::Kind kind, const StickerObject *covered = nullptr)
{
    QString who = objectWords(item) + QStringLiteral(": ");
    switch (kind) {
    case PlacementWarning::Kind::ContentCut:
        return who + (item.kind == StickerObject::Kind::QrCode
                          ? QStringLiteral("код не помещается в рамку и обрезается")
                          : QStringLiteral("текст не помещается в рамку и обрезается"));
    case PlacementWarning::Kind::PastPrintableEdge:
        return who + QStringLiteral("выходит за край печати, эта часть не печатается");
    case PlacementWarning::Kind::OutsideSticker:
        return who + QStringLiteral("целиком за краем этикетки и не печатается");
    case PlacementWarning::Kind::Overlap:
        return who + QStringLiteral("закрывает ") + (covered ? objectWords(*covered) : QString());
    }
    return who;
}

// The row as the other kind of sticker: a remnant for a normal row and the
// other way round, so that objects that print together on either are checked.
StickerRow otherKindOfRow(const RemnantRule &rule, StickerRow row)
{
    const QString field = rule.field.toUpper();
    row.insert(field, row.value(field) == rule.equals ? QString() : rule.equals);
    return row;
}

// Pairs of objects of one band that print on one sticker and cover each
// other within the printable area, the later-drawn object first.
QList<QPair<const StickerObject *, const StickerObject *>> overlaps(const StickerTemplate &stickerTemplate,
                                                                    const StickerBand &band, const StickerRow &row,
                                                                    const QRectF &printable)
{
    QList<StickerRow> rows{row};
    if (stickerTemplate.remnant)
        rows << otherKindOfRow(*stickerTemplate.remnant, row);
    QList<QPair<const StickerObject *, const StickerObject *>> pairs;
    for (const StickerRow &sticker : rows) {
        const QList<PlacedObject> shown = layoutBand(stickerTemplate, band, sticker);
        for (qsizetype later = 1; later < shown.size(); ++later) {
            for (qsizetype earlier = 0; earlier < later; ++earlier) {
                const QRectF common =
                    inkedAreaMm(shown.at(later)).intersected(inkedAreaMm(shown.at(earlier))).intersected(printable);
                // Boxes that only touch, as lines of text stacked edge to edge, are apart.
                const bool covers = common.width() > 0.001 && common.height() > 0.001;
                const std::pair pair(shown.at(later).object, shown.at(earlier).object);
                if (covers && !pairs.contains(pair))
                    pairs << pair;
            }
        }
    }
    return pairs;
}

} // namespace

QList<PlacementWarning> checkPlacement(const StickerTemplate &stickerTemplate, const StickerRow &row)
{
    const StickerPage &page = stickerTemplate.page;
    QList<PlacementWarning> warnings;
    for (const StickerBand &band : stickerTemplate.bands) {
        const QList<PlacedObject> shown = layoutBand(stickerTemplate, band, row);
        // The printable area in the band's own coordinates.
        const QRectF printable(0, -bandTopMm(stickerTemplate, band), page.printableWidthMm(), page.printableHeightMm());
        for (const StickerObject &item : band.objects) {
            const auto placed = std::find_if(shown.cbegin(), shown.cend(),
                                             [&item](const PlacedObject &entry) { return entry.object == &item; });
            const bool isShown = placed != shown.cend();
            const QRectF inked =
                inkedAreaMm(isShown ? *placed : PlacedObject{&item, expandFields(item.text, row), item.font, {}});
            const auto warn = [&](PlacementWarning::Kind kind) {
                warnings.append({item.name, kind, warningText(item, kind)});
            };
            if (isShown && !contentFitsBox(*placed))
                warn(PlacementWarning::Kind::ContentCut);
            if (!printable.intersects(inked))
                warn(PlacementWarning::Kind::OutsideSticker);
            // A thousandth of a millimetre for sums such as 23.7 + 9.3.
            else if (!printable.adjusted(-0.001, -0.001, 0.001, 0.001).contains(inked))
                warn(PlacementWarning::Kind::PastPrintableEdge);
        }
        for (const auto &[item, covered] : overlaps(stickerTemplate, band, row, printable))
            warnings.append({item->name, PlacementWarning::Kind::Overlap,
                             warningText(*item, PlacementWarning::Kind::Overlap, covered)});
    }
    return warnings;
}
