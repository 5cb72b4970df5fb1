#pragma once

#include "core/station_timer.h"
#include "database/station_presence.h"

#include <QObject>

#include <functional>
#include <optional>

class StationDatabase;

// Keeps the station's row in the STATIONS table current for the office's
// page: written from the event loop when what the station looks like has
// changed, and every ReportEveryMs besides, so that the page tells a silent
// station from a quiet one. A write that fails (the database away, the table
// not made yet) costs the machine nothing: no box, the next look tries again.
class StationPresenceWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReportEveryMs = 10000;

    // look tells what the station looks like now; it is asked at every write.
    StationPresenceWriter(StationDatabase &database, std::function<StationPresence()> look, QObject *parent = nullptr);

    // Something the row shows may have changed: written once the event loop
    // runs again, when it differs from the row last written.
    void lookAgain();

signals:
    // At every failed write, with the engine's text.
    void writeFailed(const QString &reason);

private:
    void write(bool evenUnchanged);

    StationDatabase &m_database;
    std::function<StationPresence()> m_look;
    StationTimer m_heartbeat;
    std::optional<StationPresence> m_written;
    bool m_tableReady = false;
    bool m_writeScheduled = false;
};
