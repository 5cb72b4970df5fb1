/*
 * Makes, uses and frees one connection purely through jobs queued on its thread.
 */
#include "database/database_thread.h"

DatabaseThread::DatabaseThread(const StationDatabase &station, const QString &name) : m_station(station), m_thread(name)
{
    m_thread.post([this] { m_connection = std::make_unique<StationDatabase>(); });
}

DatabaseThread::~DatabaseThread()
{
    // m_thread, declared after m_connection, is destroyed first, so the member outlives this job.
    m_thread.post([this] { m_connection.reset(); });
}

void DatabaseThread::post(std::function<void(StationDatabase &)> work)
{
    // The place is read now, on the caller's thread; the job never touches m_station.
    m_thread.post([this, place = m_station.place(), work = std::move(work)] {
        m_connection->follow(place);
        work(*m_connection);
    });
}
