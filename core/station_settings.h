#pragma once

#include "core/integer_text.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Machine settings, one typed field per key of the VARIABLES table (the key
// in the comment). Each value is converted once, by the loader: numbers with
// the station's number format, options to bool ("1" is on, anything else
// off). Values that the controller gets as text keep the stored text.
struct StationSettings
{
    // Serial port of the axis controller.
    QString portName; // COMPORT
    // Period of the status poll, milliseconds.
    int pollIntervalMs = 0; // INTERVAL

    // Rack and pinion: pulses per pinion revolution, module and teeth.
    int pulsesPerRevolution = 0;  // QTY_IMPULS
    long double pinionModule = 0; // MODUL
    int pinionTeeth = 0;          // QTY_TEETH

    // Downloads to the controller.
    long double zeroMm = 0;      // ZERO, sent in pulses
    IntegerText defaultSpeed;    // SPEEDDEFAULT, working speed
    int acceleration = 0;        // ACCELERATION, working acceleration
    QString homingSpeed;         // SPEEDZERO, sent as stored
    int homingAcceleration = 0;  // ACCELERATIONZ
    int jitter = 0;              // DELTA
    QString encoderDisable;      // ENCDIS, sent as stored
    QString endstopType;         // ENDSTT, sent as stored
    QString sawTime;             // PILA_T, sent as stored
    int accelerationBalance = 0; // ACC_BAL

    // Range a positioning target must lie in, millimetres.
    IntegerText minLengthMm; // MIN_SIZE
    IntegerText maxLengthMm; // MAX_L

    // Options of the settings window.
    bool printStickers = false; // PRNE
    // Shown and stored by the settings window only; nothing else reads them.
    bool autoNext = false;   // NEXT
    bool conversion = false; // KONVERT

    // Loaded and kept, but nothing in the station reads them. A value that
    // does not convert still stops the load, as every integer does.
    QString projectsId;      // PROJECTSID
    QString minL;            // MIN_L
    QString numPosition;     // NUMPOSITION
    QString positionSpeed;   // SPEEDPOSITION
    QString findGoodsSpeed;  // SPEEDFINDGOODS
    QString globalSpeed;     // SPEEDGLOBAL
    QString direction;       // NAPRAVLENIE
    QString cup;             // CHASHKA
    int cutWidth = 0;        // WCUT
    QString cupFull;         // CHASHKAFULL
    QString cup12;           // CHASHKA12
    QString usb;             // USB
    QString sensorOff;       // SENSOR_OFF
    QString sensorGoods;     // SENSOR_GOODS
    QString sensorTool;      // SENSOR_TOOL
    QString sensorOn;        // SENSOR_ON
    QString nextButtonInput; // BTN_NEXT
    int drillingTime = 0;    // TIMEDRILING
    int barcodeLength = 0;   // L_BARCODE
    // From Korvel.INI (MAIN, smeschenie), not from VARIABLES; must convert.
    int iniOffset = 0;
};

// Every key of VARIABLES that the station knows, in the order the loader tests them.
QStringList settingKeys();

// The key as the loader compares it: blanks and control characters removed
// at both ends, upper case.
QString normalisedSettingKey(const QString &kods);

// One row of VARIABLES as stored: the key and the value, either as written.
struct SettingRow
{
    QString kods;
    QVariant varStr;
};

// Stores one VARIABLES row into its field. A row whose key is unknown is
// ignored; a value that does not convert to the field's type throws.
void applySettingRow(StationSettings &settings, const QString &kods, const QVariant &varStr);

// Throws unless a value of a known key (normalisedSettingKey) converts as
// the station reads it: to the field's type, as the loader converts it, and
// for a text the station also reads as a whole number (MAX_L, MIN_SIZE,
// SPEEDDEFAULT), to that number. The number format's message says why.
void checkSettingValue(const QString &key, const QString &text);

// The text an option is stored with.
QString optionText(bool on);

// Rows for a new database: every key with a value that suits a demo axis
// (the rack and pinion of the worked example: 4000 pulses, 20 teeth, module 2).
QList<QPair<QString, QString>> demoSettingRows();
