#pragma once

#include <QString>

class StationDatabase;

// Creates the tables, generators and triggers of a new station database, and
// the roles of its station and office users (access_roles.h).
void createStationSchema(StationDatabase &database);

// Gives a database made by an earlier station what this one needs: the cut
// record's tables and columns, the presence table and the roles, and one on
// a server the plant's form (plant_schema.h). Does nothing, and needs no
// rights beyond reading, on one that has them all.
void upgradeStationSchema(StationDatabase &database);

// Fills VARIABLES with one row per known key (demo axis values) and the
// displacement table with a few rows. comPort, when not empty, replaces the
// demo serial port.
void seedDemoSettings(StationDatabase &database, const QString &comPort);
