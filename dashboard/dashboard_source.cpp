#include "dashboard/dashboard_source.h"

#include "core/station_error.h"
#include "database/table_columns.h"

#include <utility>

DashboardSource::DashboardSource(DatabaseLocation location, QString password, QString user, int idleMinutes)
    : m_location(std::move(location)), m_login{std::move(user), std::move(password)},
      m_idleAfterMs(idleMinutes * 60000LL), m_totals(m_idleAfterMs)
{}

DashboardSource::Answer DashboardSource::read(const QDate &from, const QDate &to)
{
    const int readsBefore = m_database.readsRun();
    try {
        if (!m_database.isConnected())
            m_database.connect(m_location, m_login, StationDatabase::Access::Office);
        DashboardView view = buildDashboard(readInputs(from, to));
        m_lastReason.clear();
        return {std::move(view), {}, m_database.readsRun() - readsBefore};
    } catch (const StationError &error) {
        m_lastReason = error.message();
        if (!m_login.password.isEmpty())
            m_lastReason.replace(m_login.password, QStringLiteral("***"));
        m_database.disconnect();
        m_totals.forget();
        return {std::nullopt, databaseUnreachableText(), m_database.readsRun() - readsBefore};
    }
}

DashboardInputs DashboardSource::readInputs(const QDate &from, const QDate &to)
{
    DashboardInputs inputs;
    inputs.from = from;
    inputs.to = to;
    inputs.idleAfterMs = m_idleAfterMs;
    // One transaction for the refresh: the cards, the cuts and the job's
    // sizes come from one moment of the database.
    StationDatabase::Transaction transaction(m_database);
    const QSet<QString> columns = tableColumns(m_database, {QStringLiteral("STATIONS"), QStringLiteral("CUTS")});
    inputs.stations = readStationPresences(m_database, columns);
    inputs.orderCuts = readStationOrderCuts(m_database, columns);
    inputs.totals = m_totals.read(m_database, reportSpan(from, to), columns);
    transaction.commit();
    return inputs;
}

QString databaseUnreachableText()
{
    return QStringLiteral("Нет связи с базой данных станций: данные обновятся, когда она станет доступна.");
}
