#include "database/database_supervisor.h"

#include "core/station_error.h"
#include "database/station_database.h"

DatabaseSupervisor::DatabaseSupervisor(StationDatabase &database, QObject *parent)
    : QObject(parent), m_database(database)
{
    m_database.setLossListener([this](const QString &reason) { onLost(reason); });
    connect(&m_retryTimer, &StationTimer::timeout, this, &DatabaseSupervisor::retryConnecting);
}

DatabaseSupervisor::~DatabaseSupervisor()
{
    m_database.setLossListener({});
}

// Heard inside the statement that failed: the state changes now, the
// listeners hear of it once the event loop runs, so that none of them works
// on the database in the middle of the caller's failure.
void DatabaseSupervisor::onLost(const QString &reason)
{
    if (m_state == State::Lost)
        return;
    m_state = State::Lost;
    m_lostReason = reason;
    m_retryTimer.setEnabled(true);
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            emit connectionLost(reason);
            emit changed();
        },
        Qt::QueuedConnection);
}

void DatabaseSupervisor::retryConnecting()
{
    try {
        m_database.reconnect();
    } catch (const StationError &) {
        return; // still gone: the loss was told once, a retry says nothing
    }
    m_retryTimer.setEnabled(false);
    m_state = State::Answering;
    m_lostReason.clear();
    emit back();
    emit changed();
}
