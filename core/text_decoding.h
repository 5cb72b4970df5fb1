#pragma once

#include <QByteArray>
#include <QString>

// Bytes written on the station's Windows machines: UTF-8 when they are valid
// UTF-8 (a BOM is dropped), otherwise the Windows Cyrillic code page, which
// is what older tools write.
QString decodeUtf8OrWindows1251(const QByteArray &bytes);
