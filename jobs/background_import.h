#pragma once

#include "core/database_location.h"
#include "jobs/import_progress.h"
#include "jobs/job_import.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <memory>

class QThread;
class TraceLog;

// A folder import (importJobFolder) on a thread of its own, over a database
// connection that the thread opens and closes itself (a connection belongs
// to the thread that made it). The user-interface thread goes on with the
// poll, the cycle and the screen meanwhile, and nothing it writes in that
// time joins the import's transaction. Progress and the import's trace lines
// reach the user-interface thread as queued calls; ended() says it is over.
class BackgroundImport : public QObject
{
    Q_OBJECT
public:
    // The import's trace lines go to trace, in their order.
    explicit BackgroundImport(TraceLog &trace, QObject *parent = nullptr);
    // A running import is stopped at its next row and waited for: its
    // transaction is rolled back and nothing of it is stored.
    ~BackgroundImport() override;
    BackgroundImport(const BackgroundImport &) = delete;
    BackgroundImport &operator=(const BackgroundImport &) = delete;

    bool isRunning() const { return m_thread != nullptr; }

    // Starts importing the folder of jobFile into the database at location,
    // jobFile kept with the orders. Only while no import runs.
    void start(const DatabaseLocation &location, const DatabaseLogin &login, const QString &jobFile);

    // After ended(): the new job; throws what ended the import instead.
    ImportedJob takeResult();

signals:
    void progressed(const ImportProgress &progress);
    // The import's thread and its connection are gone; takeResult() tells how it went.
    void ended();

private:
    void run(const DatabaseLocation &location, const DatabaseLogin &login, const QString &jobFile);
    void handOverTrace(QStringList lines);
    void finish();

    TraceLog &m_trace;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stopRequested{false};
    // Written by the import's thread before it ends, read after.
    ImportedJob m_result;
    std::exception_ptr m_error;
};
