#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Keeps a second station out of a start folder where one already runs: the
// second would find the database taken, open a window that can do nothing,
// and its Close would end the working station in the middle of a move.
//
// The lock is the system's lock on an open file, which the system drops when
// its process ends, however it ends (a crash, the Close button ending its
// own process): a lock that outlives its process cannot keep a station out.
// The file is Varmet.lock in the start folder; where the folder cannot hold
// it (read-only, no such file yet), a file named after the folder in the
// user's private runtime folder.
class StationLock
{
public:
    explicit StationLock(const QString &startDir);
    ~StationLock();
    StationLock(const StationLock &) = delete;
    StationLock &operator=(const StationLock &) = delete;

    // Takes the lock; returns empty text then, else the reason the station
    // does not start, for the operator.
    QString take();
    // After a take() that failed: whether another process holds the lock
    // (rather than no lock file being possible).
    bool heldByAStation() const { return m_heldElsewhere; }

    // The process that holds the start folder's lock, 0 when none does.
    static qint64 holderOf(const QString &startDir);

private:
    struct Holder
    {
        qint64 pid = 0;
        QString program; // empty when the system does not tell
    };
    enum class Outcome
    {
        Taken,
        Held,   // another process holds it
        NoFile, // the file cannot be opened or locked: m_failure says why
    };

    static QString folderLockPath(const QString &startDir);
    // Empty when the user has no private runtime folder: problem says why.
    static QString runtimeLockPath(const QString &startDir, QString &problem);
    QString heldText(const QString &lockPath) const;

    // The system's part. Locks the file at path without waiting: made when
    // missing, opened for reading only where it cannot be written.
    Outcome lockFile(const QString &path);
    void release();
    static std::optional<Holder> holderOfFile(const QString &path);
    // The user's own runtime folder, made when missing: empty when there is
    // none that only this user can reach (problem says why).
    static QString privateRuntimeFolder(QString &problem);

    QString m_startDir;
    qintptr m_handle = -1;
    bool m_heldElsewhere = false;
    QString m_failure;
};
