#include "app/station_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

StationLock::StationLock(const QString &startDir) : m_startDir(startDir) {}

StationLock::~StationLock()
{
    release();
}

QString StationLock::folderLockPath(const QString &startDir)
{
    return QDir(startDir).filePath(QStringLiteral("Varmet.lock"));
}

QString StationLock::runtimeLockPath(const QString &startDir, QString &problem)
{
    const QString folder = privateRuntimeFolder(problem);
    if (folder.isEmpty())
        return {};
    // One name for the folder however it is written (relative, through a link).
    const QFileInfo dir(startDir);
    const QString canonical = dir.canonicalFilePath().isEmpty() ? dir.absoluteFilePath() : dir.canonicalFilePath();
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("varmet-%1.lock").arg(QString::fromLatin1(digest)));
}

QString StationLock::take()
{
    m_heldElsewhere = false;
    QString lockPath = folderLockPath(m_startDir);
    Outcome outcome = lockFile(lockPath);
    QString inFolderFailure;
    if (outcome == Outcome::NoFile) {
        inFolderFailure = m_failure;
        QString problem;
        lockPath = runtimeLockPath(m_startDir, problem);
        if (lockPath.isEmpty())
            m_failure = problem;
        else
            outcome = lockFile(lockPath);
    }
    switch (outcome) {
    case Outcome::Taken:
        return {};
    case Outcome::Held:
        m_heldElsewhere = true;
        return heldText(lockPath);
    case Outcome::NoFile:
        break;
    }
    return QStringLiteral("Не удалось создать файл блокировки ни в папке \"%1\" (%2), ни в личной папке пользователя "
                          "(%3). Станция не запускается.")
        .arg(QDir::toNativeSeparators(m_startDir), inFolderFailure, m_failure);
}

QString StationLock::heldText(const QString &lockPath) const
{
    const QString folder = QDir::toNativeSeparators(m_startDir);
    const QString file = QDir::toNativeSeparators(lockPath);
    const std::optional<Holder> holder = holderOfFile(lockPath);
    if (!holder) {
        return QStringLiteral("В папке \"%1\" уже работает станция: файл блокировки \"%2\" держит другой процесс. "
                              "Вторая станция не запускается.")
            .arg(folder, file);
    }
    const QString process = holder->program.isEmpty()
                                ? QStringLiteral("процесс %1").arg(holder->pid)
                                : QStringLiteral("процесс %1, программа %2").arg(holder->pid).arg(holder->program);
    return QStringLiteral("В папке \"%1\" уже работает станция (%2): она держит файл блокировки \"%3\". Вторая "
                          "станция не запускается.")
        .arg(folder, process, file);
}

qint64 StationLock::holderOf(const QString &startDir)
{
    QString path = folderLockPath(startDir);
    if (!QFileInfo::exists(path)) {
        QString problem;
        path = runtimeLockPath(startDir, problem);
    }
    const std::optional<Holder> holder = path.isEmpty() ? std::nullopt : holderOfFile(path);
    return holder ? holder->pid : 0;
}
