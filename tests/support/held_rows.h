#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

class StationDatabase;

// Rows of a station database held by another writer: a connection on a
// thread of its own runs lockStatement (an update of those rows) in a
// transaction that it keeps open, so that a statement of the station that
// writes the same rows waits for it. It lets go (rolls back) when told, or
// by itself after giveUpMs: a station that waits for it on the test's own
// thread then fails its test instead of hanging it.
class HeldRows
{
public:
    HeldRows(const QString &databasePath, const QString &lockStatement, int giveUpMs = 20000);
    ~HeldRows();
    HeldRows(const HeldRows &) = delete;
    HeldRows &operator=(const HeldRows &) = delete;

    // Empty once the rows are held, else why they are not.
    QString error() const { return m_error; }
    void letGo();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_letGo = false;
    QString m_error;
    std::thread m_thread;
};

// Whether a statement of another connection whose text contains sqlPart is
// running now, as one waiting for held rows does; asked through reader.
bool statementRunning(StationDatabase &reader, const QString &sqlPart);
