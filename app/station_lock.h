#pragma once

#include <QLockFile>
#include <QString>

// Keeps a second station out of a start folder where one already runs: the
// second would find the database taken, open a window that can do nothing,
// and its Close would end the working station in the middle of a move. The
// lock file lives in the start folder while the station runs; one left by a
// station that crashed or was ended by Close is taken over, as its process
// is gone.
class StationLock
{
public:
    explicit StationLock(const QString &startDir);

    // Takes the lock; returns empty text then, else the reason the station
    // does not start, for the operator.
    QString take();
    // After a take() that failed: whether a running station holds the lock
    // (rather than the folder refusing the lock file).
    bool heldByAStation() const { return m_file.error() == QLockFile::LockFailedError; }

private:
    QString m_startDir;
    QLockFile m_file;
};
