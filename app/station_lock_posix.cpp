#include "app/station_lock.h"

#include "core/private_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using FileStatus = struct stat;

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString programOf(qint64 pid)
{
    QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
    return name.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(name.readAll()).trimmed() : QString();
}

} // namespace

StationLock::Outcome StationLock::lockFile(const QString &path)
{
    release();
    const QByteArray name = QFile::encodeName(path);
    // Never through a link: the file is written, and a link could point anywhere.
    constexpr int Flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | Flags, 0644);
    const bool writable = descriptor >= 0;
    if (!writable && (errno == EACCES || errno == EROFS || errno == EPERM))
        descriptor = ::open(name.constData(), O_RDONLY | Flags); // a read-only folder still locks its file
    if (descriptor < 0) {
        m_failure = systemText(errno);
        return Outcome::NoFile;
    }
    FileStatus file{};
    if (::fstat(descriptor, &file) != 0 || !S_ISREG(file.st_mode)) {
        ::close(descriptor);
        m_failure = QStringLiteral("%1 не обычный файл").arg(QDir::toNativeSeparators(path));
        return Outcome::NoFile;
    }
    int locked = 0;
    do {
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK)
            return Outcome::Held;
        m_failure = systemText(error);
        return Outcome::NoFile;
    }
    m_handle = descriptor;
    // Who holds it, for systems that do not list their locks.
    if (writable) {
        const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                  QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) +
                                  '\n';
        const bool noted = ::ftruncate(descriptor, 0) == 0 &&
                           ::pwrite(descriptor, holder.constData(), size_t(holder.size()), 0) == holder.size();
        Q_UNUSED(noted) // the lock holds without the note
    }
    return Outcome::Taken;
}

void StationLock::release()
{
    if (m_handle >= 0)
        ::close(int(m_handle));
    m_handle = -1;
}

std::optional<StationLock::Holder> StationLock::holderOfFile(const QString &path)
{
    FileStatus file{};
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0 || !S_ISREG(file.st_mode))
        return std::nullopt;
    // Linux lists every lock with its process: "1: FLOCK  ADVISORY  WRITE
    // 4711 08:01:393220 0 EOF" (device in hex, then the file's number).
    QFile locks(QStringLiteral("/proc/locks"));
    if (locks.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : locks.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 6 || fields.at(1) != "FLOCK")
                continue; // a waiter ("->") or another kind of lock
            const QList<QByteArray> where = fields.at(5).split(':');
            if (where.size() != 3 || where.at(0).toUInt(nullptr, 16) != major(file.st_dev) ||
                where.at(1).toUInt(nullptr, 16) != minor(file.st_dev) || where.at(2).toULongLong() != file.st_ino)
                continue;
            const qint64 pid = fields.at(4).toLongLong();
            return Holder{pid, programOf(pid)};
        }
        return std::nullopt;
    }
    // Elsewhere the holder's own note, if that process still runs.
    QFile note(path);
    if (!note.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = note.read(4096).split('\n');
    const qint64 pid = lines.first().toLongLong();
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return std::nullopt;
    return Holder{pid, lines.size() > 1 ? QFile::decodeName(lines.at(1)) : QString()};
}

QString StationLock::privateRuntimeFolder(QString &problem)
{
    // Anyone who could make or open the folder could take the lock away from
    // the station or hold it against it. The session's own runtime folder
    // where there is one (not under su, cron or a service manager's plain
    // start) ...
    QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!session.isEmpty() && privateFolderProblem(session).isEmpty())
        return session;
    // ... else one made for the user in the temporary folder.
    const QString own = QDir::temp().filePath(QStringLiteral("varmet-%1").arg(::geteuid()));
    problem = makePrivateFolder(own);
    return problem.isEmpty() ? own : QString();
}
