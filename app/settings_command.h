#pragma once

#include <QStringList>

class QTextStream;

// Varmet --settings [--dir STARTDIR] [KEY [VALUE]]: the station's machine
// settings read and changed without a window, through the station's own
// database connection and settings store. Without KEY every stored setting
// the station knows is printed, a "KEY<tab>VALUE" line each in the loader's
// order; with KEY its value alone; with KEY VALUE the value is checked as the
// settings window and the start-up check it, stored, and printed as stored.
// Returns 0; 2 for a wrong command line, an unknown key or a refused value
// (nothing stored, the reason on err); 1 when the database fails or KEY has
// no row.
int runSettingsCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
