#pragma once

#include <QString>

class QTextStream;

// The exit code of an import that stored the job without the labels the
// database refused: a check of a job must not pass with stickers missing.
constexpr int HeadlessImportLostLabels = 3;
// A station runs in the start folder: nothing was imported.
constexpr int HeadlessImportStationRunning = 4;

// Imports a job folder into the station database of startDir without a
// window: the same folder import as the job button. jobFolder may also name
// one file of the folder, as the job dialog does; that file (else the
// folder's first job file) is kept with the orders, as the job button keeps
// the file chosen. Prints the order list (id, name, number of positions) to
// out. Refused labels go to err, each traced line and then their number, and
// the result is HeadlessImportLostLabels. On failure prints the error to err
// and returns 1, the stored job and its job file unchanged.
int runHeadlessImport(const QString &jobFolder, const QString &startDir, QTextStream &out, QTextStream &err);
