#pragma once

#include <QString>

class StationDatabase;

// The two roles of a station database. The installer makes a user per
// station and grants it the station's role, and a user for the office page
// with the office's role; the station and the office page ask for their role
// when they connect.
inline const QString StationRole = QStringLiteral("VARMET_STATION");
inline const QString OfficeRole = QStringLiteral("VARMET_OFFICE");

// Makes both roles when the database has none yet and grants them their
// rights on every table and generator there is by then: the station's role
// reads and writes every table and takes numbers from every generator, the
// office's only reads the tables and the cut record's generator. Making them needs a user who may (the owner, SYSDBA):
// a database from before the roles gets them at the first start with such a
// user. Throws StationError otherwise.
void ensureAccessRoles(StationDatabase &database);

// Grants both roles their rights on every table, view and generator there
// is now, as ensureAccessRoles does when it makes them: for objects made
// after the roles. Inside the caller's transaction, by such a user.
void grantAccessRoles(StationDatabase &database);
