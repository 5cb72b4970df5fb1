#pragma once

#include "core/database_location.h"

#include <QString>

class QTextStream;

struct InitOptions
{
    QString startDir;
    QString comPort;   // empty: the demo default
    QString jobFolder; // empty: the "jobs" folder of the start folder
    QString database;  // empty: KV.GDB in the start folder; else host[/port]:path on a server
    // Who makes and owns a database on a server (from ISC_USER, SYSDBA when
    // unset, and ISC_PASSWORD), written to Korvel.INI as user and password.
    DatabaseLogin login;
    QString printer; // Korvel.INI's printer: a queue or a folder; empty: the default printer
    // Korvel.INI's arm: the station's name, its own in a plant's database.
    QString station = QStringLiteral("Станок 1");
};

// Makes a ready start folder: the database with the schema, every settings
// key and a displacement table, Korvel.INI with the installation values, and
// the sticker template. The database is KV.GDB in the folder, which must not
// be there yet, or a plant's database on a server (plant_schema.h): made
// when it is missing, joined when it is there, the station's settings added
// and nothing of another station's changed. A name another station of the
// plant has is refused. On any failure nothing is left made: no folder or
// file the command made, no rows of the station. Returns the exit code;
// messages go to err.
int runInitCommand(const InitOptions &options, QTextStream &out, QTextStream &err);
