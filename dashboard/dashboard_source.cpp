/*
 * Opens the station database when it is first needed and turns each read into either data or one
 * line of failure for the page. Both public reads pass their work to attempt(), which connects,
 * runs it and catches a StationError. A dashboard refresh gathers all its inputs in one
 * transaction, and buildDashboard() then works on them in memory. After a failure the connection
 * is dropped, so the next call starts by connecting again.
 */
#include "dashboard/dashboard_source.h"

#include "core/station_error.h"
#include "database/table_columns.h"

#include <utility>

// m_totals is built from m_idleAfterMs, so that member must stay declared before it. The LL suffix
// makes the product 64-bit: 5 minutes give 300000.
DashboardSource::DashboardSource(DatabaseLocation location, QString password, QString user, int idleMinutes)
    : m_location(std::move(location)), m_login{std::move(user), std::move(password)},
      m_idleAfterMs(idleMinutes * 60000LL), m_totals(m_idleAfterMs)
{}

bool DashboardSource::attempt(const std::function<void()> &work)
{
    try {
        if (!m_database.isConnected())
            m_database.connect(m_location, m_login, StationDatabase::Access::Office);
        work();
        m_lastReason.clear();
        return true;
    } catch (const StationError &error) {
        m_lastReason = error.message();
        // An empty password must be skipped: replacing an empty string would put "***" between all
        // the letters of the message.
        if (!m_login.password.isEmpty())
            m_lastReason.replace(m_login.password, QStringLiteral("***"));
        m_database.disconnect();
        m_totals.forget();
        return false;
    }
}

DashboardSource::Answer DashboardSource::read(const QDate &from, const QDate &to)
{
    // The counter runs on across refreshes, so the answer carries the difference: 40 before and 46
    // after make 6.
    const int readsBefore = m_database.readsRun();
    std::optional<DashboardView> view;
    if (!attempt([&] { view = buildDashboard(readInputs(from, to)); }))
        return {std::nullopt, databaseUnreachableText(), m_database.readsRun() - readsBefore};
    return {std::move(view), {}, m_database.readsRun() - readsBefore};
}

DashboardSource::PieceAnswer DashboardSource::readPiece(const ParsedPieceCode &code)
{
    PieceAnswer answer;
    if (!attempt([&] {
            // One moment of the database for the cuts, the breakage and the job.
            StationDatabase::Transaction transaction(m_database);
            // A throw here skips the commit and sets failure; an empty piece with an empty failure
            // means that nothing was found.
            answer.piece = findPiece(m_database, code);
            transaction.commit();
        }))
        answer.failure = databaseUnreachableText();
    return answer;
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
    const QSet<QString> columns =
        tableColumns(m_database, {QStringLiteral("STATIONS"), QStringLiteral("CUTS"), QStringLiteral("BROKEN_PIECES")});
    inputs.stations = readStationPresences(m_database, columns);
    inputs.orderCuts = readStationOrderCuts(m_database, columns);
    const ReportSpan span = reportSpan(from, to);
    inputs.totals = m_totals.read(m_database, span, columns);
    // The span's breakage rows, by their time's index.
    inputs.broken = readBrokenTotals(m_database, span, columns);
    // Reached when every read has worked. On a throw the transaction object is destroyed first,
    // before attempt() disconnects.
    transaction.commit();
    return inputs;
}

QString databaseUnreachableText()
{
    return QStringLiteral("Нет связи с базой данных станций: данные обновятся, когда она станет доступна.");
}
