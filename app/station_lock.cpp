/*
 * Turns one attempt at a lock file in the start folder into either empty text or a finished
 * message for the operator, telling a folder held by another process from one where the file
 * cannot be made.
 */
#include "app/station_lock.h"

#include <QDir>

StationLock::StationLock(const QString &startDir)
    : m_startDir(QDir::toNativeSeparators(startDir)), m_file(QDir(startDir).filePath(QStringLiteral("Varmet.lock")))
{
    // Only a live owner keeps the lock, however long it has been running.
    m_file.setStaleLockTime(0);
}

QString StationLock::take()
{
    // The zero timeout makes a held lock fail at once instead of waiting. The lock lasts until
    // m_file is destroyed, so this object must outlive the work it guards.
    if (m_file.tryLock(0))
        return {};
    if (m_file.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString hostname;
        QString appname;
        m_file.getLockInfo(&pid, &hostname, &appname);
        return QStringLiteral("В папке \"%1\" уже работает станция (процесс %2). Вторая станция не запускается.")
            .arg(m_startDir)
            .arg(pid);
    }
    return QStringLiteral("Не удалось создать файл блокировки в папке \"%1\": %2. Станция не запускается.")
        .arg(m_startDir, m_file.error() == QLockFile::PermissionError ? QStringLiteral("нет прав на запись")
                                                                      : QStringLiteral("ошибка файловой системы"));
}
