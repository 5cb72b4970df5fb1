#include "core/worker_thread.h"

WorkerThread::WorkerThread(const QString &name)
{
    m_thread.setObjectName(name);
    m_jobs.moveToThread(&m_thread);
    m_thread.start();
}

WorkerThread::~WorkerThread()
{
    // Behind every job already posted, so none of them is dropped.
    post([this] { m_thread.quit(); });
    m_thread.wait();
}

void WorkerThread::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(&m_jobs, std::move(job), Qt::QueuedConnection);
}
