#pragma once

#include <QStringList>

class QTextStream;

// Varmet --report [--from DATE] [--to DATE] [--dir STARTDIR] [--csv FILE]:
// the shift report of the cut record and of the pieces marked broken on the
// terminal, and as a CSV file when asked. Returns the exit code: 0 (also for
// a span without cuts), 1 when the database or the file fails, 2 for a date
// that does not parse.
int runReportCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
