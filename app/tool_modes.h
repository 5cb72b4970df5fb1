#pragma once

#include "app/command_line.h"

// Runs one of the modes without a window (every mode but the station) with
// the program's arguments, printing to stdout and stderr; returns the exit
// code.
int runToolMode(StartMode mode, const QStringList &arguments);
