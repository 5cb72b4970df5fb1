#pragma once

#include <QString>

// The run-time values that the windows and handlers share while the station
// runs. One instance lives for the whole process; nothing here is saved.
struct StationState
{
    QString StartDir;
    QString ProjectTitle;
    QString SqlText;
    QString JobFilePath;
    int OrderCount = 0;
    QString CurrentOrderId;
    QString CurrentOrderTag;
    int PositionCount = 0;
    QString CurrentPositionNum;
    QString OrderComment;
    long double TargetMm = 0;
    QString StickerCoordId;

    // Last values the axis controller reported; only status reports write them.
    int DinByte = 0;
    int CurrentPosTenths = 0;
    int ControllerOutByte = 0;

    // Cycle monitor flags and the command channel's download flag.
    int SawOutFlag = 0;
    int TransitionFlag = 0;
    int ParamsSentFlag = 0;
};

// The text the project title shows for the whole run.
inline QString noProjectTitle()
{
    return QStringLiteral("Проект не выбран!!!");
}
