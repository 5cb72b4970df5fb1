#pragma once

#include <QString>

struct ScenarioPaths
{
    QString varmetProgram;
    QString simulatorProgram;
    QString sampleJobDir;
    QString imageDir;
};

// Runs the real station windows in a fresh start folder against the axis
// simulator through a day's typical steps and saves the pictures the guides
// show into imageDir. Throws StationError when a step does not come out as
// expected or the station shows a message nobody asked for.
void takeStationScreenshots(const ScenarioPaths &paths);
