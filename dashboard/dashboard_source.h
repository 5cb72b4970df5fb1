#pragma once

#include "core/database_location.h"
#include "dashboard/cut_totals.h"
#include "dashboard/dashboard_view.h"
#include "dashboard/piece_record.h"
#include "database/shift_report.h"
#include "database/station_database.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>
#include <optional>

// The office's read-only view of a station database: the page's data for a
// span of days, read afresh at every refresh. The connection is opened at the
// first refresh and opened again after a failure, so a database that went
// away comes back on the page by itself.
class DashboardSource
{
public:
    // Connects as user (SYSDBA when not given) with the office's role; a
    // station with its order open and no cut for idleMinutes shows as idle.
    DashboardSource(DatabaseLocation location, QString password, QString user = DatabaseLogin().user,
                    int idleMinutes = DefaultIdleMinutes);

    // The page's data, or the failure as one line for the page (never the
    // password, which the engine never echoes and which is blanked besides).
    struct Answer
    {
        std::optional<DashboardView> view;
        QString failure;
        int queries = 0; // reads sent for this refresh
    };
    Answer read(const QDate &from, const QDate &to);

    // The piece of a code for the piece view: none when nothing of it is
    // recorded; failure as for read().
    struct PieceAnswer
    {
        std::optional<PieceRecord> piece;
        QString failure;
    };
    PieceAnswer readPiece(const ParsedPieceCode &code);

    // The engine's reason for the last failure, for the log; empty after a
    // refresh that worked.
    QString lastReason() const { return m_lastReason; }

private:
    // Runs work on the connection, opened first when it is not; false, with
    // the connection dropped, when the database failed.
    bool attempt(const std::function<void()> &work);
    DashboardInputs readInputs(const QDate &from, const QDate &to);

    DatabaseLocation m_location;
    DatabaseLogin m_login;
    qint64 m_idleAfterMs;
    StationDatabase m_database;
    CutTotalsReader m_totals;
    QString m_lastReason;
};

// What the page shows while the database cannot be read.
QString databaseUnreachableText();
