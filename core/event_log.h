#pragma once

#include <QString>

#include <functional>

// The station's event log: one timestamped line per thing that happened
// (start and stop, imports, positions sent, cuts and skips, messages shown,
// the controller link lost and back), for the installer and the maker when
// something went wrong on a shift. The file is bounded: past maxBytes it is
// renamed to .1 (the older ones to .2 and so on) and a new one begun, and
// only the newest few are kept. Until it is opened, lines go nowhere.
class EventLog
{
public:
    static constexpr qint64 DefaultMaxBytes = qint64{1024} * 1024;
    static constexpr int DefaultKeptFiles = 5;

    // The log in the start folder: "log/varmet.log".
    static QString folderIn(const QString &startDir);

    // Opens (creates) folder/varmet.log for appending. Returns an empty text,
    // or why the folder cannot be written; lines are then dropped.
    QString open(const QString &folder, qint64 maxBytes = DefaultMaxBytes, int keptFiles = DefaultKeptFiles);

    // Appends one line with the date and time in front. A write that fails
    // drops the line; the first failure after an open goes to onFailure.
    void write(const QString &text);

    QString filePath() const { return m_filePath; }
    bool isOpen() const { return !m_filePath.isEmpty(); }

    // Hears the first failed write after an open, with its reason.
    std::function<void(const QString &reason)> onFailure;

private:
    void rotateFor(qint64 lineBytes);
    void fail(const QString &reason);

    QString m_filePath;
    qint64 m_maxBytes = DefaultMaxBytes;
    int m_keptFiles = DefaultKeptFiles;
    bool m_failureReported = false;
};
