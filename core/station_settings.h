#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Machine settings, one typed field per key of the VARIABLES table. The types
// are those the loader converts to: a text field that holds a number is kept
// as text and converted by the code that needs the number.
struct StationSettings
{
    QString PROJECTSID;
    QString NEXT;
    QString MAX_L;
    QString MIN_L;
    QString PRNE;
    QString NUMPOSITION;
    QString SPEEDPOSITION;
    QString SPEEDFINDGOODS;
    QString SPEEDDEFAULT;
    QString SPEEDGLOBAL;
    QString NAPRAVLENIE;
    QString CHASHKA;
    int WCUT = 0;
    QString CHASHKAFULL;
    QString CHASHKA12;
    QString USB;
    QString COMPORT;
    int QTY_IMPULS = 0;
    long double MODUL = 0;
    int QTY_TEETH = 0;
    int ACCELERATION = 0;
    int DELTA = 0;
    int INTERVAL = 0;
    long double ZERO = 0;
    int ACCELERATIONZ = 0;
    QString SPEEDZERO;
    QString SENSOR_OFF;
    QString SENSOR_GOODS;
    QString SENSOR_TOOL;
    QString SENSOR_ON;
    QString BTN_NEXT;
    QString MIN_SIZE;
    QString ENCDIS;
    QString ENDSTT;
    QString KONVERT;
    int TIMEDRILING = 0;
    int L_BARCODE = 0;
    QString PILA_T;
    int ACC_BAL = 0;

    // From Korvel.INI, not from VARIABLES.
    int smeschenie = 0;
};

// Every key of VARIABLES that the station knows, in the order the loader tests them.
QStringList settingKeys();

// The key as the loader compares it: blanks and control characters removed
// at both ends, upper case.
QString normalisedSettingKey(const QString &kods);

// Stores one VARIABLES row into its field. A row whose key is unknown is
// ignored; a value that does not convert to the field's type throws.
void applySettingRow(StationSettings &settings, const QString &kods, const QVariant &varStr);

// Rows for a new database: every key with a value that suits a demo axis
// (the rack and pinion of the worked example: 4000 pulses, 20 teeth, module 2).
QList<QPair<QString, QString>> demoSettingRows();
