#pragma once

#include <QString>

#include <utility>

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
    DatabaseLogin() = default;
    DatabaseLogin(QString user, QString password) : user(std::move(user)), password(std::move(password)) {}

    QString user = QStringLiteral("SYSDBA");
    QString password;
    // The station a connection works for, named to a database on a server
    // so that a plant's database shows it its own rows; empty for the
    // office page and the reports, which see every station's.
    QString station;
    // Where that station runs (its computer and start folder), so that two
    // stations given one name are told apart.
    QString stationInstance;
};

// A missing or empty "user" is SYSDBA, as every installation before the key.
DatabaseLogin stationDatabaseLogin(const QString &startDir);
