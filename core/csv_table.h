#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// A table as a CSV file a spreadsheet set up for Russian opens as it is:
// UTF-8 with a byte-order mark, ";" between the cells, lines ended with
// CR LF. Order names and comments come from job files, so a cell that a
// spreadsheet would take for a formula (starting with "=", "+", "-", "@", a
// tab or a carriage return) is written as text: a "'" in front, quoted.
QByteArray csvTable(const QList<QStringList> &lines);
