#pragma once

#include <QString>

class StationDatabase;
struct StationSettings;
struct DisplacementTable;

// Fills the settings from VARIABLES: each row's key trimmed and upper-cased,
// the value converted to its field's type, the last row of a key winning.
// A value that does not convert stops the load there with StationError;
// fields stored before it keep their values.
void LoadStationSettings(StationDatabase &database, StationSettings &settings);

// Reads the displacement table in the order the database delivers it.
void LoadDisplacementTable(StationDatabase &database, DisplacementTable &table);

// Writes one setting so that the next start loads it: every row whose key the
// loader reads as this key gets the value, and a row is added when there is
// none. Runs in one transaction of its own.
void storeSetting(StationDatabase &database, const QString &key, const QString &value);
