#include "core/private_folder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileStatus = struct stat;

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

enum class Check
{
    Only,
    Tighten,
};

// Opened without following a link and judged on what was opened, so that
// nothing can be swapped in between the check and the change of mode.
QString inspect(const QString &path, Check check)
{
    const QByteArray name = QFile::encodeName(path);
    const int folder = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        const int error = errno;
        FileStatus entry{};
        if (::lstat(name.constData(), &entry) == 0 && S_ISLNK(entry.st_mode))
            return QStringLiteral("%1 — ссылка, а не папка").arg(path);
        if (error == ENOTDIR)
            return QStringLiteral("%1 — не папка").arg(path);
        return QStringLiteral("%1: %2").arg(path, systemText(error));
    }
    FileStatus entry{};
    QString problem;
    if (::fstat(folder, &entry) != 0)
        problem = QStringLiteral("%1: %2").arg(path, systemText(errno));
    else if (entry.st_uid != ::geteuid())
        problem = QStringLiteral("папка %1 принадлежит другому пользователю").arg(path);
    else if ((entry.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (check == Check::Only && (entry.st_mode & 077) != 0))
        problem = QStringLiteral("папка %1 открыта другим пользователям").arg(path);
    else if ((entry.st_mode & 077) != 0 && ::fchmod(folder, 0700) != 0)
        problem = QStringLiteral("%1: %2").arg(path, systemText(errno));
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
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("%1: %2").arg(path, systemText(errno));
    return inspect(path, Check::Tighten);
}
