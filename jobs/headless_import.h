#pragma once

#include <QString>

class QTextStream;

// Imports a job folder into the station database of startDir without a
// window: the same folder import as the job button. jobFolder may also name
// one file of the folder, as the job dialog does. Prints the order list (id,
// name, number of positions) to out and refused labels to err; on failure
// prints the error to err and returns non-zero, the stored job unchanged.
int runHeadlessImport(const QString &jobFolder, const QString &startDir, QTextStream &out, QTextStream &err);
