#include "core/whole_file.h"

#include "core/station_error.h"

#include <QSaveFile>

bool writeAll(QFileDevice &file, const QByteArray &bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

void writeWholeFile(const QString &path, const QByteArray &bytes, const QString &failure)
{
    QSaveFile file(path);
    // Unbuffered: a buffered save file flushes only while committing, and a
    // failure there is not seen, so a cut-short file would be renamed into
    // place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !writeAll(file, bytes) || !file.commit())
        throw StationError(failure + file.errorString());
}
