#include "jobs/background_import.h"

#include "core/station_error.h"
#include "core/trace_log.h"
#include "database/station_database.h"

#include <QFileInfo>
#include <QThread>

#include <utility>

BackgroundImport::BackgroundImport(TraceLog &trace, QObject *parent) : QObject(parent), m_trace(trace) {}

BackgroundImport::~BackgroundImport()
{
    if (!m_thread)
        return;
    m_stopRequested = true;
    m_thread->wait();
}

void BackgroundImport::start(const DatabaseLocation &location, const DatabaseLogin &login, const QString &jobFile)
{
    Q_ASSERT(!m_thread);
    m_stopRequested = false;
    m_result = {};
    m_error = nullptr;
    m_thread.reset(QThread::create([this, location, login, jobFile] { run(location, login, jobFile); }));
    connect(m_thread.get(), &QThread::finished, this, &BackgroundImport::finish);
    m_thread->start();
}

ImportedJob BackgroundImport::takeResult()
{
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return std::exchange(m_result, {});
}

// On the import's thread: everything it touches is its own, and what the
// user-interface thread is to hear goes there as queued calls.
void BackgroundImport::run(const DatabaseLocation &location, const DatabaseLogin &login, const QString &jobFile)
{
    TraceLog trace;
    QStringList lines;
    QObject::connect(&trace, &TraceLog::lineAppended, [&lines](const QString &line) { lines << line; });
    try {
        StationDatabase database;
        database.connect(location, login);
        const auto progress = [this, &lines](const ImportProgress &progress) {
            if (m_stopRequested)
                throw StationError(QStringLiteral("Загрузка задания прервана: станция закрывается. Сохранённое "
                                                  "задание не изменено."));
            handOverTrace(std::exchange(lines, {}));
            QMetaObject::invokeMethod(
                this, [this, progress] { emit progressed(progress); }, Qt::QueuedConnection);
        };
        m_result = importJobFolder(database, trace, QFileInfo(jobFile).absolutePath(), progress, jobFile);
    } catch (...) {
        m_error = std::current_exception();
    }
    // Also the lines of an import that failed: they say how far it got.
    handOverTrace(std::exchange(lines, {}));
}

void BackgroundImport::handOverTrace(QStringList lines)
{
    if (lines.isEmpty())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, lines = std::move(lines)] {
            for (const QString &line : lines)
                m_trace.appendLine(line);
        },
        Qt::QueuedConnection);
}

// Queued behind the import's last progress and trace lines.
void BackgroundImport::finish()
{
    if (!m_thread)
        return;
    // The thread has left run(): this only lets it end.
    m_thread->wait();
    m_thread.reset();
    emit ended();
}
