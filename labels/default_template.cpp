/*
 * Reads the sticker template built into the program's resources and either parses it for use or
 * copies it to disk byte for byte, so both results come from the same source.
 */
#include "labels/default_template.h"

#include "core/station_error.h"
#include "labels/sticker_template_file.h"

#include <QFile>

namespace {

QByteArray defaultTemplateBytes()
{
    QFile resource(QStringLiteral(":/labels/sticker.fr3"));
    if (!resource.open(QIODevice::ReadOnly))
        throw StationError(QStringLiteral("Встроенный шаблон этикетки не найден"));
    return resource.readAll();
}

} // namespace

StickerTemplate defaultStickerTemplate()
{
    return readStickerTemplate(defaultTemplateBytes());
}

void writeDefaultStickerTemplate(const QString &startDir)
{
    writeStickerTemplateBytes(stickerTemplatePath(startDir), defaultTemplateBytes());
}
