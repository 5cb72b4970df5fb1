#pragma once

#include "controller/axis_units.h"
#include "core/station_settings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>

// The rack and pinion of the worked example: 4000 pulses per turn of a
// 20-tooth pinion of module 2, about 31.83 pulses per millimetre.
inline StationSettings exampleAxis()
{
    StationSettings axis;
    axis.pulsesPerRevolution = 4000;
    axis.pinionModule = 2;
    axis.pinionTeeth = 20;
    return axis;
}

// The example axis with distinct values for every downloaded parameter, so a
// command in the wrong place shows in a comparison.
inline StationSettings exampleChannelSettings()
{
    StationSettings s = exampleAxis();
    s.zeroMm = 10; // 318 pulses
    s.homingSpeed = QStringLiteral("3000");
    s.homingAcceleration = 5000;
    s.jitter = 2;
    s.encoderDisable = QStringLiteral("0");
    s.endstopType = QStringLiteral("1");
    s.sawTime = QStringLiteral("1500");
    s.accelerationBalance = -3;
    s.defaultSpeed = QStringLiteral("12500");
    s.acceleration = 20000;
    s.minLengthMm = QStringLiteral("150");
    s.maxLengthMm = QStringLiteral("6000");
    return s;
}

// One command on the line and the pause the station keeps after it.
struct PacedCommand
{
    QString text;
    int pauseAfterMs;
};
using PacedSequence = QList<PacedCommand>;

inline QStringList commandTexts(const PacedSequence &sequence)
{
    QStringList texts;
    for (const PacedCommand &command : sequence)
        texts << command.text;
    return texts;
}

inline PacedSequence startupDownload()
{
    return {{QStringLiteral("setZERO318"), 100},   {QStringLiteral("setSpeed3000"), 100},
            {QStringLiteral("setAccel5000"), 100}, {QStringLiteral("setjitter2"), 100},
            {QStringLiteral("EncDis0"), 100},      {QStringLiteral("EndstT1"), 100},
            {QStringLiteral("ACC_BAL-3"), 100},    {QStringLiteral("Pila_t1500"), 100},
            {QStringLiteral("UPOR0"), 0},          {QStringLiteral("GET_ALL"), 0}};
}

inline PacedSequence homingDownload()
{
    return {{QStringLiteral("setZERO318"), 100},   {QStringLiteral("setSpeed3000"), 100},
            {QStringLiteral("setAccel5000"), 100}, {QStringLiteral("setjitter2"), 100},
            {QStringLiteral("EncDis0"), 100},      {QStringLiteral("EndstT1"), 100},
            {QStringLiteral("Pila_t1500"), 100},   {QStringLiteral("ACC_BAL-3"), 100},
            {QStringLiteral("UPOR0"), 0},          {QStringLiteral("setZERO318"), 200},
            {QStringLiteral("setSpeed3000"), 200}, {QStringLiteral("setAccel5000"), 200},
            {QStringLiteral("setjitter2"), 200},   {QStringLiteral("goHOME"), 0}};
}

inline PacedSequence workingDownloadThen(const QString &command)
{
    return {{QStringLiteral("setZERO318"), 150},
            {QStringLiteral("setSpeed12500"), 150},
            {QStringLiteral("setAccel20000"), 150},
            {QStringLiteral("setjitter2"), 0},
            {command, 150},
            {command, 0}};
}

inline PacedSequence commandTwice(const QString &command)
{
    return {{command, 150}, {command, 0}};
}

// A status report of the controller: its input byte, the axis at
// positionTenths and its output byte. The pulse count is one the station
// reads back as exactly those tenths: it truncates the length in tenths,
// which the pulses' rounding can leave just below.
inline QString statusReportAt(const StationSettings &axis, int inputs, int positionTenths, int outputs = 0)
{
    const int direct = mmToPulses(axis, static_cast<long double>(positionTenths) / 10).toInt();
    int pulses = direct;
    for (int candidate = direct - 4; candidate <= direct + 4; ++candidate) {
        if (std::trunc(pulsesToMm(axis, candidate) * 10) == positionTenths) {
            pulses = candidate;
            break;
        }
    }
    return QStringLiteral("GET_ALL;getIn %1;Pos %2;setOut %3").arg(inputs).arg(pulses).arg(outputs);
}
