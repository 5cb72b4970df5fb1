#pragma once

#include <QString>

// The station's number format. Operators and stored settings use "," as the
// decimal separator whatever the machine's locale says, so every conversion
// between numbers and text goes through here.
namespace NumberFormat {

// Shortest general form with up to 15 significant digits, "," as decimal
// separator, no thousands separator, no trailing zeros: 1234.5 -> "1234,5",
// 1200 -> "1200", 1e20 -> "1E20", 0.00001 -> "1E-5".
QString general(long double value);

// Fixed notation with the given number of decimals and "," as separator.
QString fixed(long double value, int decimals);

// Reads a real number written with "," as the decimal separator (blanks
// around it allowed, an exponent allowed). A "." or any other stray character
// fails with StationError.
long double parseReal(const QString &text);

// Reads a 32-bit decimal integer (leading blanks and a sign allowed). Anything
// else, the empty text included, fails with StationError.
int parseInt(const QString &text);

// Rounds to the nearest integer, a half going to the even neighbour.
long double roundHalfEven(long double value);

} // namespace NumberFormat
