#include "workflow/trace_log_file.h"

#include "core/station_error.h"

#include <QDir>
#include <QSaveFile>
#include <QStringEncoder>

void saveTraceLog(const QStringList &lines, const QString &path)
{
    QStringEncoder encoder("windows-1251");
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += encoder.encode(line);
        bytes += "\r\n";
    }
    // Written whole or not at all: a failed save leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw StationError(QStringLiteral("Не удалось сохранить журнал в файл \"") + QDir::toNativeSeparators(path) +
                           QStringLiteral("\". ") + file.errorString());
}
