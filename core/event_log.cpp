/*
 * Appends lines to a file and shifts numbered copies along when the next line would not fit. The
 * path stored by a successful open is what lets later writes through. Each write makes room first
 * and then appends, and trouble in either step goes to one reporter that speaks once per open.
 */
#include "core/event_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString numbered(const QString &filePath, int n)
{
    return filePath + u'.' + QString::number(n);
}

} // namespace

QString EventLog::folderIn(const QString &startDir)
{
    return QDir(startDir).filePath(QStringLiteral("log"));
}

QString EventLog::open(const QString &folder, qint64 maxBytes, int keptFiles)
{
    // Cleared first, so an open that fails leaves the log closed even if an earlier one had
    // succeeded.
    m_filePath.clear();
    m_maxBytes = maxBytes;
    m_keptFiles = keptFiles;
    m_failureReported = false;
    const QString filePath = QDir(folder).filePath(QStringLiteral("varmet.log"));
    if (!QDir().mkpath(folder))
        return QStringLiteral("Не удаётся создать папку журнала событий ") + QDir::toNativeSeparators(folder);
    QFile file(filePath);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return QStringLiteral("Журнал событий не записывается: ") + QDir::toNativeSeparators(filePath) +
               QStringLiteral(" (") + file.errorString() + u')';
    m_filePath = filePath;
    return {};
}

// Opened per line: a line is on disk the moment it is written, also when the
// station is killed, and a log deleted by hand is simply begun again.
void EventLog::write(const QString &text)
{
    if (m_filePath.isEmpty())
        return;
    const QByteArray line =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + text + u'\n').toUtf8();
    rotateFor(line.size());
    QFile file(m_filePath);
    if (!file.open(QIODevice::Append) || file.write(line) != line.size())
        fail(file.errorString());
}

void EventLog::rotateFor(qint64 lineBytes)
{
    const qint64 size = QFileInfo(m_filePath).size();
    // With a limit of 1048576 and 1048500 bytes on disk, a line of 76 still fits and one of 77
    // rotates. An empty or absent file stays, whatever the line's length.
    if (size == 0 || size + lineBytes <= m_maxBytes)
        return;
    QFile::remove(numbered(m_filePath, m_keptFiles));
    // Highest number first, because a rename does not overwrite: with 5 kept, .4 moves to the
    // freed .5, and last .1 to .2.
    for (int n = m_keptFiles - 1; n >= 1; --n)
        QFile::rename(numbered(m_filePath, n), numbered(m_filePath, n + 1));
    if (!QFile::rename(m_filePath, numbered(m_filePath, 1)))
        fail(QStringLiteral("не удалось сменить файл журнала"));
}

void EventLog::fail(const QString &reason)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    if (onFailure)
        onFailure(QStringLiteral("Журнал событий не записывается: ") + QDir::toNativeSeparators(m_filePath) +
                  QStringLiteral(" (") + reason + u')');
}
