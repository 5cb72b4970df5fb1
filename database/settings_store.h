#pragma once

#include "core/station_settings.h"

#include <QList>
#include <QString>

class StationDatabase;

// Every row of VARIABLES as stored, in the order the database delivers them
// (the loader's order: the last row of a key wins).
QList<SettingRow> readSettingRows(StationDatabase &database);

// Fills the settings from VARIABLES: each row's key trimmed and upper-cased,
// the value converted to its field's type, the last row of a key winning.
// A value that does not convert stops the load there with StationError;
// fields stored before it keep their values.
void loadStationSettings(StationDatabase &database, StationSettings &settings);

// Reads the displacement table once at start-up. Nothing in the station uses
// its rows, so none are kept; a table that is missing or unreadable still
// fails the start-up here, with the database's message.
void checkDisplacementTable(StationDatabase &database);

// Writes one setting so that the next start loads it: every row whose key the
// loader reads as this key gets the value, and a row is added when there is
// none. Runs in one transaction of its own.
void storeSetting(StationDatabase &database, const QString &key, const QString &value);
