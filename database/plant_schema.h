#pragma once

#include <QString>

class StationDatabase;

// A plant's database: one database on a server that several stations share,
// each with its own job, settings and cuts. Its rows live in base tables with
// a STATION column (PLANT_GRORDERS, PLANT_VARIABLES, ...); views with the
// names a single station's tables have (GRORDERS, VARIABLES, ...) show a
// connection the rows of the station it names (StationDatabase::connect), and
// a connection that names none (the office page, the reports) every
// station's. An insert through a view is given the connection's station. So
// the station's own statements stay what they are on its embedded KV.GDB,
// which keeps the single station's tables.

// The plant form this station makes and reads, kept in PLANT_VERSION. A
// plant with a higher number was changed by a newer station: refused.
constexpr int PlantSchemaVersion = 1;

// Why a plant changed by a newer station is refused, naming the database.
QString newerPlantText(const QString &database, int version);

// The plant form's number: 0 for a database in a single station's form.
int plantVersion(StationDatabase &database);
// The read of it, for a connection still being opened.
QString plantVersionQuery();

// Turns a database of a single station's form (a new one, or one that
// stations of an earlier version shared) into a plant's: every cut kept with
// its number, the generators going on, the stored job given to jobOwner, and
// the settings kept as the own of every station the database knows (its
// presence rows and its cuts) and as the plant's shared settings, which a
// station that comes later without rows of its own starts from. The move is
// one transaction: a user without the rights for it (SYSDBA or the
// database's owner) or an old station still attached change nothing, and
// StationError says so. Tables the move fills are made before it, in
// transactions of their own that an earlier station does not notice.
void convertToPlant(StationDatabase &database, const QString &jobOwner);

// Whether the plant has settings rows for the station, that is knows it.
bool plantKnowsStation(StationDatabase &database, const QString &station);

// The station that reported last in a database's presence rows; empty when
// none did.
QString lastReportingStation(StationDatabase &database);

// A station's start on a database on a server, over its connection (which
// names the station): a database of the earlier form is converted, with the
// stored job given to this station; a station whose name another running
// station reports from another computer or start folder within
// LiveStationSeconds is refused; and a station the plant has no settings for
// gets a copy of the plant's shared settings. Returns what the operator is
// to be told (the conversion, the copied settings), empty when nothing; on
// the embedded database it does nothing. Throws StationError.
QString enterPlant(StationDatabase &database);

// How long a presence row keeps its station's name taken.
constexpr int LiveStationSeconds = 30;
