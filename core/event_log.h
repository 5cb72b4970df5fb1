#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class WorkerThread;

// The station's event log: one timestamped line per thing that happened
// (start and stop, imports, positions sent, cuts and skips, messages shown,
// the controller link lost and back), for the installer and the maker when
// something went wrong on a shift. The file is bounded: past maxBytes it is
// renamed to .1 (the older ones to .2 and so on) and a new one begun, and
// only the newest few are kept. Until it is opened, lines go nowhere.
//
// The lines are written on a thread of the log's own, in the order written:
// a disk that is slow or full never holds up the caller.
class EventLog
{
public:
    static constexpr qint64 DefaultMaxBytes = qint64{1024} * 1024;
    static constexpr int DefaultKeptFiles = 5;

    EventLog();
    // Writes the lines still on their way, then ends the log's thread.
    ~EventLog();
    EventLog(const EventLog &) = delete;
    EventLog &operator=(const EventLog &) = delete;

    // The log in the start folder: "log/varmet.log".
    static QString folderIn(const QString &startDir);

    // Opens (creates) folder/varmet.log for appending, before the station
    // runs. Returns an empty text, or why the folder cannot be written; lines
    // are then dropped.
    QString open(const QString &folder, qint64 maxBytes = DefaultMaxBytes, int keptFiles = DefaultKeptFiles);

    // Appends one line with the date and time of the call in front; returns
    // at once. A write that fails drops the line; the first failure after an
    // open goes to onFailure.
    void write(const QString &text);

    QString filePath() const { return m_filePath; }
    bool isOpen() const { return !m_filePath.isEmpty(); }

    // Hears the first failed write after an open, with its reason, on the
    // thread that made the log once its event loop runs.
    std::function<void(const QString &reason)> onFailure;

private:
    struct File;

    void failed(const QString &reason);

    QString m_filePath;
    // Made on the thread that made the log: the failure comes back to it.
    QObject m_home;
    std::shared_ptr<File> m_file;
    std::unique_ptr<WorkerThread> m_writer;
};
