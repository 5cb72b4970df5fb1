#pragma once

#include "core/start_folder.h"
#include "core/station_timer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class DatabaseThread;
class FailureNotice;
class StationDatabase;

// Sends this station's broken pieces back to the optimiser as job files in
// the remake folder (remake_files.h), on a thread and a connection of its
// own: neither the database nor the disk holds up the user-interface thread.
// A file is written whole or not at all (a full disk leaves the one before),
// and a piece counts as sent only once its file is on the disk. A folder that
// cannot take the file (missing and not to be made, someone else's, open to
// others, read-only, full) is one notice that counts; the pieces keep
// waiting, and the next try, after RetryEveryMs or the next breakage, writes
// them.
class RemakeWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int RetryEveryMs = 30000;

    // Made on the thread that owns database.
    RemakeWriter(StationDatabase &database, const StartFolder &startFolder, FailureNotice &notice,
                 QObject *parent = nullptr);
    // Finishes a write under way; whatever still waits is written at the next start.
    ~RemakeWriter() override;

    // The notice's headline for a remake that could not be written.
    static QString failureKind();

public slots:
    // Returns at once: writes what waits, on the writer's thread. Asked
    // again while it writes, it writes once more after that.
    void writeAwaiting();

signals:
    // A try has ended: the files written (full paths), or why none were.
    void written(const QStringList &files);
    void writeFailed(const QString &reason);

private:
    struct Outcome
    {
        QStringList files;
        QString failure;
    };
    static Outcome writeFiles(StationDatabase &database, const StartFolder &startFolder);
    void tryDone(const Outcome &outcome);

    FailureNotice &m_notice;
    const StartFolder m_startFolder;
    StationTimer m_retryTimer;
    bool m_writing = false;
    bool m_askedMeanwhile = false;
    bool m_failing = false;
    std::unique_ptr<DatabaseThread> m_thread;
};
