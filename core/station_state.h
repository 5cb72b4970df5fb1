#pragma once

#include <QString>

// The run-time values that the windows and handlers share while the station
// runs. One instance lives for the whole process; nothing here is saved.
struct StationState
{
    QString startDir;
    QString projectTitle;
    QString jobFilePath;
    int orderCount = 0;
    QString currentOrderId;
    QString currentOrderTag;
    int positionCount = 0;
    QString currentPositionNum;
    QString orderComment;
    long double targetMm = 0;
    QString stickerCoordId;

    // Last values the axis controller reported; only status reports write them.
    int machineInputs = 0;
    int actualPositionTenths = 0;
    int controllerOutputs = 0;

    // Cycle monitor: the saw is out of the cut (input bit as last seen), and
    // the stop was lowered for the piece now being cut.
    bool sawOut = false;
    bool stopLowered = false;
    // The controller holds the working speed and acceleration; a homing
    // download replaces them, so the next guarded send downloads them again.
    bool workingParamsSent = false;
};

// The text the project title shows for the whole run.
inline QString noProjectTitle()
{
    return QStringLiteral("Проект не выбран!!!");
}
