#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class StationDatabase;

// What a station tells the office about itself: one row per station in the
// STATIONS table, rewritten when something in it changes and every few
// seconds besides, so that a row that stops changing means a silent station.
struct StationPresence
{
    QString station; // the station's name from its INI file
    QString jobFile; // the job file the stored orders came from
    QString orderName;
    int positionNum = 0; // 0 while no position is current
    double targetMm = 0;
    int cutCount = 0; // positions of the chosen order cut so far
    int orderPositions = 0;
    QString progress;  // "Порезано N из M", as the station shows it
    QString linkState; // linkStateCode() of the line to the controller
    QString failure;   // the failing print or record, as the station's notice says it; empty when none
    // The order's content digest, as the cut record keeps it (ORDER_SOURCE):
    // tells this order's cuts from those of another job's order of the same
    // name. Empty when unknown (no order, or a row from an older station).
    QString orderSource;

    friend bool operator==(const StationPresence &, const StationPresence &) = default;
};

// A row as read back, with the database server's own view of its age, so
// that the stations' and the reader's clocks need not agree.
struct ReportedPresence
{
    StationPresence presence;
    QDateTime reportedAt;
    qint64 silentMs = 0;
    QDateTime readAt; // the database server's time at the read
};

// Creates the STATIONS table when the database has none yet, and adds the
// order's source to a table made before it.
void ensureStationPresenceTable(StationDatabase &database);

// The statements that make the table in a new database.
QStringList stationPresenceSchema();

// Replaces the station's row, stamped with the database's current time.
void writeStationPresence(StationDatabase &database, const StationPresence &presence);

// Every station's row by name; none from a database made before the table.
QList<ReportedPresence> readStationPresences(StationDatabase &database);
// The same, given the columns there are (database/table_columns.h), which
// must name the STATIONS table's.
QList<ReportedPresence> readStationPresences(StationDatabase &database, const QSet<QString> &columns);

// The order's progress and its end, as the station and the office say them.
QString orderProgressText(int cut, int positions);
QString orderDoneText(const QString &orderName);
