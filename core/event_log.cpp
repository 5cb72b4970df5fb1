#include "core/event_log.h"

#include "core/worker_thread.h"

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

// The open log as its thread sees it; nothing else touches it.
struct EventLog::File
{
    QString path;
    qint64 maxBytes = DefaultMaxBytes;
    int keptFiles = DefaultKeptFiles;
    bool failureReported = false;
    std::function<void(const QString &)> failed;

    // Opened per line: a line is on disk the moment it is written, also when
    // the station is killed, and a log deleted by hand is simply begun again.
    void append(const QByteArray &line)
    {
        rotateFor(line.size());
        QFile file(path);
        if (!file.open(QIODevice::Append) || file.write(line) != line.size())
            fail(file.errorString());
    }

    void rotateFor(qint64 lineBytes)
    {
        const qint64 size = QFileInfo(path).size();
        if (size == 0 || size + lineBytes <= maxBytes)
            return;
        QFile::remove(numbered(path, keptFiles));
        for (int n = keptFiles - 1; n >= 1; --n)
            QFile::rename(numbered(path, n), numbered(path, n + 1));
        if (!QFile::rename(path, numbered(path, 1)))
            fail(QStringLiteral("не удалось сменить файл журнала"));
    }

    void fail(const QString &reason)
    {
        if (failureReported)
            return;
        failureReported = true;
        failed(QStringLiteral("Журнал событий не записывается: ") + QDir::toNativeSeparators(path) +
               QStringLiteral(" (") + reason + u')');
    }
};

EventLog::EventLog() = default;

// The writer goes first: it finishes the lines it holds while m_home can
// still take their failure (which is then dropped with m_home).
EventLog::~EventLog()
{
    m_writer.reset();
}

QString EventLog::folderIn(const QString &startDir)
{
    return QDir(startDir).filePath(QStringLiteral("log"));
}

QString EventLog::open(const QString &folder, qint64 maxBytes, int keptFiles)
{
    m_writer.reset();
    m_file.reset();
    m_filePath.clear();
    const QString filePath = QDir(folder).filePath(QStringLiteral("varmet.log"));
    if (!QDir().mkpath(folder))
        return QStringLiteral("Не удаётся создать папку журнала событий ") + QDir::toNativeSeparators(folder);
    QFile file(filePath);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return QStringLiteral("Журнал событий не записывается: ") + QDir::toNativeSeparators(filePath) +
               QStringLiteral(" (") + file.errorString() + u')';
    m_filePath = filePath;
    m_file = std::make_shared<File>(File{filePath, maxBytes, keptFiles, false, [this](const QString &reason) {
                                             QMetaObject::invokeMethod(
                                                 &m_home, [this, reason] { failed(reason); }, Qt::QueuedConnection);
                                         }});
    m_writer = std::make_unique<WorkerThread>(QStringLiteral("event log"));
    return {};
}

void EventLog::write(const QString &text)
{
    if (!m_writer)
        return;
    const QByteArray line =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + text + u'\n').toUtf8();
    m_writer->post([file = m_file, line] { file->append(line); });
}

void EventLog::failed(const QString &reason)
{
    if (onFailure)
        onFailure(reason);
}
