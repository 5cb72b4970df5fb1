#include "app/station_lock.h"

#include <windows.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString systemText(DWORD error)
{
    return qt_error_string(int(error));
}

// The byte the lock covers lies far past the holder's note, which stays
// readable to the others.
OVERLAPPED lockedByte()
{
    OVERLAPPED at{};
    at.OffsetHigh = 1;
    return at;
}

bool running(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED; // another user's process
    DWORD code = 0;
    const bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return alive;
}

} // namespace

StationLock::Outcome StationLock::lockFile(const QString &path)
{
    release();
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    constexpr DWORD Sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, Sharing, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool writable = file != INVALID_HANDLE_VALUE;
    if (!writable && GetLastError() == ERROR_ACCESS_DENIED) // a read-only folder still locks its file
        file = CreateFileW(name.c_str(), GENERIC_READ, Sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        m_failure = systemText(GetLastError());
        return Outcome::NoFile;
    }
    OVERLAPPED at = lockedByte();
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (error == ERROR_LOCK_VIOLATION)
            return Outcome::Held;
        m_failure = systemText(error);
        return Outcome::NoFile;
    }
    m_handle = reinterpret_cast<qintptr>(file);
    // Who holds it: the system does not tell the others.
    if (writable) {
        const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                  QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n';
        DWORD written = 0;
        const bool noted = SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(file) &&
                           WriteFile(file, holder.constData(), DWORD(holder.size()), &written, nullptr);
        Q_UNUSED(noted) // the lock holds without the note
    }
    return Outcome::Taken;
}

void StationLock::release()
{
    if (m_handle != -1)
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = -1;
}

std::optional<StationLock::Holder> StationLock::holderOfFile(const QString &path)
{
    QFile note(path);
    if (!note.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = note.read(4096).split('\n');
    const qint64 pid = lines.first().toLongLong();
    if (pid <= 0 || !running(DWORD(pid)))
        return std::nullopt;
    return Holder{pid, lines.size() > 1 ? QString::fromUtf8(lines.at(1)).trimmed() : QString()};
}

QString StationLock::privateRuntimeFolder(QString &problem)
{
    // The user's local application data: closed to other users by its rights.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        problem = QStringLiteral("нет папки данных пользователя");
        return {};
    }
    return folder;
}
