#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

class StationDatabase;

// What the cut record says of the order a station has loaded now, counted
// from that station's own rows: two stations on one order, or one station on
// another job's order of the same name, each count their own cuts.
struct StationOrderCuts
{
    int positionsCut = 0; // positions (number and target) cut at least once
    QDateTime lastCut;    // the station's last cut of the order
};

// By station name, for every station whose STATIONS row names an order it
// has cut; columns as database/table_columns.h gives them for STATIONS and
// CUTS. An order's rows are matched by name and by the order's source when
// both the station's row and the cut's row have one.
QHash<QString, StationOrderCuts> readStationOrderCuts(StationDatabase &database, const QSet<QString> &columns);
