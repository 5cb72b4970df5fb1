#pragma once

#include <QString>
#include <QStringList>

// The image name of the station's own program file on this system.
QString stationImageName();

// Terminates every running station of the image name: each process whose
// image name (its file-name part, or the whole name) matches imageName
// without regard to the case of a to z, that runs as the same user and that
// is no tool run (the headless import and database init share the name and
// must be left to finish). Returns whether the last termination attempted
// succeeded; false when no process matched. Reaching the station's own
// process ends the station at once, and processes later in the walk keep
// running.
bool killProcessByName(const QString &imageName);

// What the process walk knows of one running process.
struct RunningProcess
{
    QString image;         // a full path or a bare file name
    QStringList arguments; // without the program name
    bool sameUser = false; // runs as the user of this process
};

// Whether the process is a station that killProcessByName ends.
bool isStationProcess(const RunningProcess &process, const QString &imageName);

// Whether a process's image (a full path or a bare name) carries imageName,
// comparing the file-name part or the whole, letters a to z without case.
bool imageNameMatches(const QString &image, const QString &imageName);
