#pragma once

#include "core/worker_thread.h"
#include "database/station_database.h"

#include <functional>
#include <memory>

// A thread of its own with a connection of its own to the station's
// database, for the writers that must never hold up the user-interface
// thread: their statements wait there, never in the station's handlers. The
// connection follows the station's: it is opened where the station's is open,
// opened again when the station's was, and closed while the station's is.
// Its transactions are its own, so no other transaction (a job import's) can
// take its rows with it.
class DatabaseThread
{
public:
    // Made on the thread that owns station, which must outlive this.
    DatabaseThread(const StationDatabase &station, const QString &name);
    // Runs the work posted so far, then closes the connection and ends the
    // thread.
    ~DatabaseThread();
    DatabaseThread(const DatabaseThread &) = delete;
    DatabaseThread &operator=(const DatabaseThread &) = delete;

    // Runs work on the thread after the work posted before it, with the
    // connection following the station's as it is at this call. The work
    // reports back with a queued call; it catches what its statements throw.
    void post(std::function<void(StationDatabase &)> work);

private:
    const StationDatabase &m_station;
    // Made, used and deleted on the thread.
    std::unique_ptr<StationDatabase> m_connection;
    WorkerThread m_thread;
};
