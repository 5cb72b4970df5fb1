/*
 * Creates or opens a folder and reports whether it is closed to everyone but the effective user.
 * Both public functions end in inspect(), which checks owner and mode through one open descriptor;
 * the Check value decides whether a folder that others can merely read is refused or closed to
 * them.
 */
#include "core/private_folder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileStatus = struct stat;

QString failureOf(const QString &path, int error)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

enum class Check
{
    Only,
    Tighten,
};

QString ownerOrModeProblem(const FileStatus &entry, const QString &path, Check check)
{
    if (entry.st_uid != ::geteuid())
        return QStringLiteral("папка %1 принадлежит другому пользователю").arg(path);
    // Write access for group or others is refused either way: 0775 fails under both checks, 0755
    // only under Check::Only.
    if ((entry.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (check == Check::Only && (entry.st_mode & 077) != 0))
        return QStringLiteral("папка %1 открыта другим пользователям").arg(path);
    return {};
}

// Opened without following a link and judged on what was opened, so that
// nothing can be swapped in between the check and the change of mode.
QString inspect(const QString &path, Check check)
{
    const QByteArray name = QFile::encodeName(path);
    const int folder = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        // Kept first, because lstat may overwrite errno; lstat then tells a link from other
        // failures.
        const int error = errno;
        FileStatus entry{};
        if (::lstat(name.constData(), &entry) == 0 && S_ISLNK(entry.st_mode))
            return QStringLiteral("%1 — ссылка, а не папка").arg(path);
        if (error == ENOTDIR)
            return QStringLiteral("%1 — не папка").arg(path);
        return failureOf(path, error);
    }
    FileStatus entry{};
    QString problem;
    if (::fstat(folder, &entry) != 0) {
        problem = failureOf(path, errno);
    } else {
        // Under Check::Only a mode such as 0755 is already a problem here, so fchmod is reached
        // only when tightening.
        problem = ownerOrModeProblem(entry, path, check);
        // Nobody else could ever write it: closing it loses nothing.
        if (problem.isEmpty() && (entry.st_mode & 077) != 0 && ::fchmod(folder, 0700) != 0)
            problem = failureOf(path, errno);
    }
    ::close(folder);
    return problem;
}

} // namespace

QString privateFolderProblem(const QString &path)
{
    return inspect(path, Check::Only);
}

QString makePrivateFolder(const QString &path)
{
    // An existing entry is no failure yet, whatever it is: inspect() judges it.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return failureOf(path, errno);
    return inspect(path, Check::Tighten);
}
