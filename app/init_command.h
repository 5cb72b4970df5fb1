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
};

// Makes a ready start folder: the database (KV.GDB, or one on a server) with the schema, every settings key and
// a displacement table, Korvel.INI with the installation values, and the
// sticker template. Refuses to touch an existing database. Returns the exit
// code; messages go to err.
int runInitCommand(const InitOptions &options, QTextStream &out, QTextStream &err);
