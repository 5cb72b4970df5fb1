#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>

// A thread of its own for work that may wait on the disk, the database or the
// printer, so that the user-interface thread never does. Jobs run one at a
// time in the order they were posted; they report back with queued calls to
// an object of the thread that wants to hear (QMetaObject::invokeMethod).
class WorkerThread
{
public:
    // The name shows in debuggers and in the system's thread list.
    explicit WorkerThread(const QString &name);
    // Runs every job posted so far, then ends the thread and waits for it: a
    // station that ends normally finishes what it handed over.
    ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Runs job on the thread after every job posted before it. Safe from any
    // thread.
    void post(std::function<void()> job);

private:
    QThread m_thread;
    // Lives in m_thread: the jobs are queued calls to it.
    QObject m_jobs;
};
