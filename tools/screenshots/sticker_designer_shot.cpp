#include "sticker_designer_shot.h"

#include "labels/sticker_designer.h"
#include "shots.h"

#include <QScrollArea>

void takeStickerDesignerShot(StickerReport &report, const QString &coordinatesId, const QString &imagePath)
{
    StickerDesigner designer(report, coordinatesId);
    // The smallest screen the station supports, less a title bar.
    designer.resize(1024, 738);
    designer.selectObject(QStringLiteral("Memo7"));
    designer.show();
    // Laid out once its content fills the window without scrolling.
    const auto *scroller = designer.findChild<QScrollArea *>();
    waitUntil([scroller] { return scroller->widget()->size() == scroller->viewport()->size(); },
              QStringLiteral("the sticker designer laid out at 1024 x 738"));
    saveShot(designer.grab().toImage(), imagePath);
}
