/*
 * Thins out progress reports by elapsed time before they reach the callback.
 */
#include "jobs/import_progress.h"

#include <utility>

ProgressPacer::ProgressPacer(ImportProgressCallback callback) : m_callback(std::move(callback))
{
    m_sinceLast.start();
}

void ProgressPacer::report(const ImportProgress &progress)
{
    if (!m_callback)
        return;
    const bool edge = progress.done == 0 || progress.done == progress.total;
    if (!edge && m_sinceLast.elapsed() < Interval.count())
        return;
    m_callback(progress);
    // Restarted after the callback returns, so the callback's own time doesn't count towards the
    // interval.
    m_sinceLast.restart();
}
