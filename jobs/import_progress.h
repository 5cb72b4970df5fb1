#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <chrono>
#include <functional>

// How far a folder import has got: first every file is read and checked,
// then the positions are written.
struct ImportProgress
{
    enum class Stage
    {
        ReadingFiles,
        WritingPositions
    };
    Stage stage = Stage::ReadingFiles;
    qsizetype done = 0;
    qsizetype total = 0;
};

// Called from inside a folder import between two rows, on the thread that
// runs the import; whatever it throws ends the import with the stored job
// unchanged.
using ImportProgressCallback = std::function<void(const ImportProgress &)>;

// Passes progress on at the start and the end of each stage and otherwise at
// most once per interval of work, judged on a monotonic clock: often enough
// for a moving progress bar, rarely enough to cost the import nothing.
class ProgressPacer
{
public:
    static constexpr std::chrono::milliseconds Interval{25};

    explicit ProgressPacer(ImportProgressCallback callback);

    void report(const ImportProgress &progress);

private:
    ImportProgressCallback m_callback;
    QElapsedTimer m_sinceLast;
};
