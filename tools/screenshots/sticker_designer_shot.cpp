#include "sticker_designer_shot.h"

#include "labels/sticker_designer.h"
#include "shots.h"

void takeStickerDesignerShot(StickerReport &report, const QString &coordinatesId, const QString &imagePath)
{
    StickerDesigner designer(report, coordinatesId);
    // The smallest screen the station supports, less a title bar.
    designer.resize(1024, 738);
    designer.selectObject(QStringLiteral("Memo7"));
    designer.show();
    waitUntil([&designer] { return designer.isVisible(); }, QStringLiteral("the sticker designer"));
    saveShot(designer.grab().toImage(), imagePath);
}
