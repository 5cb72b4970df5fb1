#pragma once

#include <QString>

// The image name of the station's own program file on this system.
QString stationImageName();

// Terminates every running process whose image name (its file-name part, or
// the whole name) matches imageName without regard to the case of a to z.
// Returns whether the last termination attempted succeeded; false when no
// process matched. Reaching the station's own process ends the station at
// once, and processes later in the walk keep running.
bool KillProcessByName(const QString &imageName);

// Whether a process's image (a full path or a bare name) carries imageName,
// comparing the file-name part or the whole, letters a to z without case.
bool imageNameMatches(const QString &image, const QString &imageName);
