#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A job folder for long runs: realistic optimiser files (Cyrillic comment and
// labels in the Windows code page, second labels and remainder lines) whose
// targets are all different within the job, so the commands on the line tell
// every position apart.
struct SoakJob
{
    QStringList orderNames;              // in the order the station lists them (by name)
    QList<QList<long double>> targetsMm; // per order, by position number

    int positionCount() const;
};

// Writes orderCount files of positionsPerOrder positions (1 to 99) each into
// folder. Throws StationError when a file cannot be written.
SoakJob writeSoakJob(const QString &folder, int orderCount, int positionsPerOrder);
