#pragma once

#include <QString>

struct StationSettings;

// Conversions behind the machine settings window: what the operator types or
// moves becomes a setting value, a text for the VARIABLES row and the text
// the window shows.

// The slider's range for the default motor speed.
inline constexpr int SlowestSpeed = 100;
inline constexpr int FastestSpeed = 25000;

// A length as its box holds it: a typed "," becomes the "." the box writes.
QString pointDecimal(const QString &entry);

// The zero typed in its box, in millimetres. The box writes "." as the decimal
// point (the window turns a typed "," into "." first); any number of decimals
// is taken as typed, so the controller, the stored row and the value in memory
// all get the same zero. Letters, an empty box or a second point throw.
long double zeroEntryMm(const QString &entry);

// The maximum length typed in its box, cut to whole millimetres, as the text
// stored in MAX_L. The box is read with the station's number format, so a
// fractional part written with "." does not convert; this throws then, and
// for anything else that is not a number. MAX_L is read back as a 32-bit
// integer, so a length beyond that range is refused too; the axis units play
// no part, the limit being in millimetres.
QString maxLengthFromEntry(const QString &entry);

// The zero typed in its box (zeroEntryMm), refused unless the controller can
// take it with these settings' axis units: its pulse count must fit the
// controller's signed 32-bit position counter.
long double checkedZeroMm(const StationSettings &settings, const QString &entry);

// A length as the VARIABLES row and the trace show it: general form with "."
// as the decimal point (1234.5, 1234).
QString settingValueText(long double mm);

// The statement that stores a new zero, with its value written in, as the
// trace shows it to the operator.
QString zeroStatementText(const QString &valueText);

// Where the slider stands for a SPEEDDEFAULT text: the integer held within the
// slider's range. A text that is not an integer throws.
int speedSliderPosition(const QString &speedDefault);

// A motor speed typed as text, as stored: a whole number within the slider's
// range, which is every speed the window can set. Anything else throws.
QString speedFromEntry(const QString &entry);

// An option typed as text, as stored: "1" (on) or "0" (off), the two texts
// the window's check boxes write. Anything else throws.
bool optionFromEntry(const QString &entry);

// The speed as a whole percentage of the top speed, a half rounding to the
// even neighbour: 12500 -> "50 %", 375 -> "2 %", 625 -> "2 %".
QString speedPercentText(int speed);
