#include "labels/whole_file.h"

#include "core/station_error.h"

#include <QSaveFile>

void writeWholeFile(const QString &path, const QByteArray &bytes, const QString &failure)
{
    QSaveFile file(path);
    // Unbuffered: a buffered save file flushes only while committing, and a
    // failure there is not seen, so a cut-short file would be renamed into
    // place. A write can also stop short without an error when the disk fills
    // up during it; writing the rest then fails with the system's reason.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 done = 0; ok && done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        ok = written > 0;
        done += written;
    }
    if (!ok || !file.commit())
        throw StationError(failure + file.errorString());
}
