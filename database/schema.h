#pragma once

#include <QString>

class StationDatabase;

// Creates the tables, generators and triggers of a new station database.
void createStationSchema(StationDatabase &database);

// Fills VARIABLES with one row per known key (demo axis values) and the
// displacement table with a few rows. comPort, when not empty, replaces the
// demo serial port.
void seedDemoSettings(StationDatabase &database, const QString &comPort);
