#include "jobs/job_file_access.h"

#include "core/station_error.h"

#include <QFile>

QString fileNameText(const std::filesystem::path &fileName)
{
    return QString::fromStdWString(fileName.native());
}

QByteArray readRegularFile(const std::filesystem::path &path)
{
    // Pipes live outside the folders of the file system here: a listed
    // regular file opens and reads without waiting.
    QFile file(QString::fromStdWString(path.native()));
    if (!file.open(QIODevice::ReadOnly))
        throw StationError(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StationError(file.errorString());
    return bytes;
}
