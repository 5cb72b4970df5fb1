#pragma once

#include "core/station_timer.h"
#include "database/station_presence.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class DatabaseThread;
class StationDatabase;

// Keeps the station's row in the STATIONS table current for the office's
// page: written when what the station looks like has changed, and every
// ReportEveryMs besides, so that the page tells a silent station from a quiet
// one. The row is written on a thread of the writer's own over a connection
// of its own: a database that is slow or full never holds up the station. A
// write that fails (the database away, the table not made yet) costs the
// machine nothing: no box, the next look tries again.
class StationPresenceWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReportEveryMs = 10000;

    // look tells what the station looks like now; it is asked at every write,
    // on the thread that made the writer. The writer follows database's
    // connection.
    StationPresenceWriter(StationDatabase &database, std::function<StationPresence()> look, QObject *parent = nullptr);
    ~StationPresenceWriter() override;

    // Something the row shows may have changed: written once the event loop
    // runs again, when it differs from the row last written.
    void lookAgain();

signals:
    // At every failed write, with the engine's text.
    void writeFailed(const QString &reason);

private:
    void write(bool evenUnchanged);
    void written(const StationPresence &presence, const QString &failure);

    StationDatabase &m_database;
    std::function<StationPresence()> m_look;
    StationTimer m_heartbeat;
    std::optional<StationPresence> m_written;
    bool m_writeScheduled = false;
    // One write at a time: a database that holds a write up gets no pile of
    // them behind it, only the newest look once it answers.
    bool m_writing = false;
    std::optional<bool> m_writeAgain; // whether even unchanged
    // The writer's thread's own.
    bool m_tableReady = false;
    std::unique_ptr<DatabaseThread> m_writer;
};
