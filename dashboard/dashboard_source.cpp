#include "dashboard/dashboard_source.h"

#include "core/station_error.h"
#include "database/shift_report_reading.h"

#include <utility>

DashboardSource::DashboardSource(DatabaseLocation location, QString password)
    : m_location(std::move(location)), m_password(std::move(password))
{}

DashboardSource::Answer DashboardSource::read(const QDate &from, const QDate &to)
{
    const int readsBefore = m_database.readsRun();
    try {
        if (!m_database.isConnected())
            m_database.connect(m_location, m_password);
        DashboardView view = buildDashboard(readInputs(from, to));
        m_lastReason.clear();
        return {std::move(view), {}, m_database.readsRun() - readsBefore};
    } catch (const StationError &error) {
        m_lastReason = error.message();
        if (!m_password.isEmpty())
            m_lastReason.replace(m_password, QStringLiteral("***"));
        m_database.disconnect();
        return {std::nullopt, databaseUnreachableText(), m_database.readsRun() - readsBefore};
    }
}

DashboardInputs DashboardSource::readInputs(const QDate &from, const QDate &to)
{
    DashboardInputs inputs;
    inputs.from = from;
    inputs.to = to;
    // One transaction for the refresh: the cards, the cuts and the sizes
    // come from one moment of the database.
    StationDatabase::Transaction transaction(m_database);
    inputs.stations = readStationPresences(m_database);
    const ReportSpan span = reportSpan(from, to);
    inputs.cuts = readSpanCuts(span);
    inputs.sizes = readPositionSizes(m_database);
    transaction.commit();
    return inputs;
}

// The span's cuts as the shift report sums them. Not in time order, unlike
// readCutEntries: the summary does not depend on it, and sorting a month of
// rows (the engine sorts texts at their full declared length) costs the page
// seconds.
QList<CutEntry> DashboardSource::readSpanCuts(const ReportSpan &span)
{
    const QList<QSqlRecord> rows = m_database.openQuery(
        QStringLiteral("select CUT_TIME, STATION, ORDER_NAME, POSITION_NUM, TARGET_MM, OUTCOME, ORDER_POSITIONS "
                       "from CUTS where CUT_TIME >= ? and CUT_TIME < ?"),
        {span.from, span.to});
    QList<CutEntry> cuts;
    cuts.reserve(rows.size());
    for (const QSqlRecord &row : rows) {
        PositionOutcome outcome = PositionOutcome::Skipped;
        readOutcome(row.value(5).toString(), outcome);
        cuts.append({row.value(0).toDateTime(), row.value(1).toString(), row.value(2).toString(), row.value(3).toInt(),
                     row.value(4).toDouble(), 0, outcome, row.value(6).toInt(), QString()});
    }
    return cuts;
}

QString databaseUnreachableText()
{
    return QStringLiteral("Нет связи с базой данных станций: данные обновятся, когда она станет доступна.");
}
