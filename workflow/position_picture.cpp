#include "workflow/position_picture.h"

#include "core/station_error.h"

#include <QDir>
#include <QImageReader>

QImage readPositionPicture(const QString &path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        throw StationError(QStringLiteral("Cannot open picture ") + QDir::toNativeSeparators(path) +
                           QStringLiteral(": ") + reader.errorString());
    return image;
}
