/*
 * Lists a folder's job files in a fixed order and reads them one by one. Each entry pairs the
 * decoded name, used for filtering, sorting and messages, with the untouched path that opens the
 * file. Listing opens no job file, so an unreadable one fails only when its turn comes.
 */
#include "jobs/job_folder.h"

#include "core/station_error.h"
#include "jobs/job_file.h"
#include "jobs/job_file_access.h"

#include <QDir>

#include <algorithm>
#include <system_error>

namespace {

bool isJobFileName(const QString &name)
{
    return name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
}

// Only what is known to be something else is left out.
bool mayBeRegularFile(const std::filesystem::directory_entry &entry)
{
    std::error_code error;
    // Follows links: a link to a regular file counts as one, a link to a directory doesn't.
    const std::filesystem::file_status status = entry.status(error);
    return error || status.type() == std::filesystem::file_type::regular ||
           status.type() == std::filesystem::file_type::not_found;
}

} // namespace

std::filesystem::path systemPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

QList<JobFileEntry> jobFilesInFolder(const QString &folder)
{
    QList<JobFileEntry> entries;
    std::error_code error;
    // With error passed in, a failed step ends the loop instead of throwing; the check after it
    // keeps a partial list from passing as complete.
    for (std::filesystem::directory_iterator it(systemPath(folder), error), end; !error && it != end;
         it.increment(error)) {
        const QString name = fileNameText(it->path().filename());
        if (isJobFileName(name) && mayBeRegularFile(*it))
            entries.append({name, it->path()});
    }
    if (error)
        throw StationError(QStringLiteral("Папка задания %1 не читается: %2")
                               .arg(QDir::toNativeSeparators(folder), QString::fromStdString(error.message())));
    std::sort(entries.begin(), entries.end(), [](const JobFileEntry &a, const JobFileEntry &b) {
        const QString upperA = a.name.toUpper();
        const QString upperB = b.name.toUpper();
        // Names differing only in case compare by exact text, A.txt before a.txt, so the result
        // never depends on the directory's own order.
        return upperA != upperB ? upperA < upperB : a.name < b.name;
    });
    return entries;
}

QByteArray readJobFileBytes(const JobFileEntry &entry)
{
    try {
        return readRegularFile(entry.path);
    } catch (const StationError &error) {
        // The caught reason doesn't say which file failed, so the name is added here.
        throw StationError(QStringLiteral("Файл задания %1 не читается: %2. Проверьте файл и права на него и загрузите "
                                          "задание снова.")
                               .arg(entry.name, error.message()));
    }
}

JobFile readJobFile(const JobFileEntry &entry)
{
    return parseJobFile(entry.name, readJobFileBytes(entry));
}
