#pragma once

#include "labels/sticker_template.h"

#include <QString>

// The fields of a label row and the template's objects in the installer's
// words: what a field holds and where the job file puts it, and what an
// object shows on the sticker.

// What the field holds, in lower case ("номер заказа"); a name that is not a
// label field is returned as it stands.
QString fieldMeaning(const QString &field);

// One line for the field chooser: "[POLE03] номер заказа (поле 3 строки
// этикетки в файле задания)".
QString fieldExplanation(const QString &field);

// What an object shows: "QR-код", "Номер заказа", "Ширина x высота",
// "Надпись «Заказ №»".
QString objectCaption(const StickerObject &object);
