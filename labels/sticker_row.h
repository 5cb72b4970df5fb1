#pragma once

#include <QHash>
#include <QString>

// One label row of the template's query: field name in upper case -> text.
// A database null reads as the empty text.
using StickerRow = QHash<QString, QString>;
