/*
 * Decodes a picture file and turns a null image, the reader's sign of failure, into a StationError
 * with the path and the reason. The message says that the target was sent and the stop raised, so
 * callers must have done both first, as OrderSequencer::runPosition does.
 */
#include "workflow/position_picture.h"

#include "core/station_error.h"

#include <QDir>
#include <QImageReader>

QImage readPositionPicture(const QString &path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        throw StationError(QStringLiteral("Картинка позиции не открывается: %1. Размер отправлен и упор поднят; "
                                          "надпись листа и этикетка этой позиции не обновлены. Положите картинку "
                                          "в папку задания.\n%2")
                               .arg(QDir::toNativeSeparators(path), reader.errorString()));
    return image;
}
