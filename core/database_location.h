#pragma once

#include <QString>

// Where a station's database lives, from the installation values of its start
// folder: key "database" of section MAIN. Empty or missing: the embedded
// KV.GDB in the start folder. "host:path" or "host/port:path": that database
// on a Firebird server, which also checks the password.
struct DatabaseLocation
{
    QString connectionName; // what the client library is given: a file path or host[/port]:path
    bool onServer = false;
};

// Throws StationError naming the key when the value is neither form.
DatabaseLocation stationDatabaseLocation(const QString &startDir);

// The form of one value of the "database" key, as stationDatabaseLocation reads it.
DatabaseLocation databaseLocationOf(const QString &startDir, const QString &setting);

// Who opens the database: keys "user" and "password" of section MAIN. The
// embedded engine takes the user name as given and ignores the password; a
// server checks both. There is no built-in password: without the key it is
// empty, which a server refuses. Never shown or logged.
struct DatabaseLogin
{
    QString user = QStringLiteral("SYSDBA");
    QString password;
};

// A missing or empty "user" is SYSDBA, as every installation before the key.
DatabaseLogin stationDatabaseLogin(const QString &startDir);
