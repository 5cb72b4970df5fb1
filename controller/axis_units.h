#pragma once

#include <QString>

struct StationSettings;

// Conversions between millimetres and motor pulses of the rack-and-pinion
// axis: QTY_TEETH teeth of module MODUL turn once per QTY_IMPULS pulses.
// All arithmetic is 80-bit extended; the order of operations is fixed because
// it decides the last bit and so the truncations and roundings.

// Pulse count for a length, truncated toward zero, as decimal text.
QString mmToPulses(const StationSettings &settings, long double mm);

// Whether the controller's signed 32-bit position counter holds the pulse
// count of a length, mmToPulses's count: a length beyond it is beyond the
// axis. Settings that give no pulse ratio throw as in mmToPulses.
bool fitsAxisCounter(const StationSettings &settings, long double mm);

// Length for a pulse count, rounded half-to-even to a tenth of a millimetre.
long double pulsesToMm(const StationSettings &settings, int pulses);

// Bit n (1 = weight 1 ... 8 = weight 128) of a reported byte, by subtracting
// the weights from the top: 256 and above read as all ones, negatives as zeros.
int inputBit(int value, int n);
