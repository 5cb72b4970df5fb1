#pragma once

#include "labels/sticker_template.h"

#include <QByteArray>
#include <QString>

// The template file is JSON (docs/sticker-template.md). Reading checks the
// structure and then validates the template; every problem throws
// StationError with a text that names the key, object or field concerned.
StickerTemplate readStickerTemplate(const QByteArray &json);
QByteArray writeStickerTemplate(const StickerTemplate &stickerTemplate);

StickerTemplate loadStickerTemplateFile(const QString &path);
// Writes through a temporary file, so a failed save leaves the old file whole.
void saveStickerTemplateFile(const QString &path, const StickerTemplate &stickerTemplate);
void writeStickerTemplateBytes(const QString &path, const QByteArray &bytes);

// startDir/Reports/sticker.fr3, the file the station loads at start-up, found
// whatever the case of the folder's and the file's names.
QString stickerTemplatePath(const QString &startDir);
