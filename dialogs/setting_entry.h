#pragma once

#include <QString>

#include <functional>

struct StationSettings;

// The text stored for a value typed for one setting outside the settings
// window (the settings command), with the checks the station makes of it:
// the window's own for the keys it changes (the zero within the axis range,
// MAX_L in whole millimetres, the speed within the slider's range, an option
// as 1 or 0), the same speed range for the homing speed, a serial port the
// start-up can open for COMPORT, and for every key the conversion the station
// reads it with. key is a known key (normalisedSettingKey). storedSettings
// gives the stored settings of the other keys; it is asked only when a check
// needs them (the zero's axis units). Throws StationError saying why.
QString settingTextFromEntry(const QString &key, const QString &entry,
                             const std::function<StationSettings()> &storedSettings);
