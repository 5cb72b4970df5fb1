/*
 * Converts between numbers and operator-facing text. Output is formatted by snprintf and its point
 * then turned into a comma; real input goes the other way, checked against a pattern before the
 * comma becomes a point for strtold. Integers are scanned by hand instead. Text that cannot be
 * read raises StationError with a message that quotes it.
 */
#include "core/number_format.h"

#include "core/station_error.h"

#include <QRegularExpression>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace NumberFormat {

namespace {

QString withComma(QString text)
{
    text.replace(u'.', u',');
    return text;
}

// "1.5e+20" -> "1.5E20", "1e-05" -> "1E-5": the exponent as the station writes it.
QString tidyExponent(const QString &text)
{
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return text;
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    QString sign;
    if (exponent.startsWith(u'-'))
        sign = QStringLiteral("-");
    exponent.remove(u'+').remove(u'-');
    // Stops at one digit, so an exponent of zeros alone would still leave "0".
    while (exponent.size() > 1 && exponent.startsWith(u'0'))
        exponent.remove(0, 1);
    return mantissa + u'E' + sign + exponent;
}

QString notARealText(const QString &text)
{
    return QStringLiteral("Значение \"%1\" не число. Введите число цифрами, без букв и лишних знаков.").arg(text);
}

} // namespace

QString general(long double value)
{
    // Negative zero compares equal too, so it gives "0" where the format below would write "-0".
    if (value == 0)
        return QStringLiteral("0");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15Lg", value);
    return withComma(tidyExponent(QString::fromLatin1(buffer)));
}

QString fixed(long double value, int decimals)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, value);
    return withComma(QString::fromLatin1(buffer));
}

long double parseReal(const QString &text)
{
    // Digits may be missing on one side of the comma but not on both: "5," and ",5" pass, ","
    // alone does not. The closing $ also matches before a final line feed.
    static const QRegularExpression pattern(
        QStringLiteral("^ *([+-]?(?:[0-9]+,?[0-9]*|,[0-9]+)(?:[eE][+-]?[0-9]+)?) *$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        throw StationError(notARealText(text));
    QString c = match.captured(1);
    c.replace(u',', u'.');
    const QByteArray bytes = c.toLatin1();
    char *end = nullptr;
    const long double value = std::strtold(bytes.constData(), &end);
    // The pattern limits the form, not the size: "1E99999" passes it, overflows to infinity and is
    // refused here.
    if (end != bytes.constData() + bytes.size() || !std::isfinite(value))
        throw StationError(notARealText(text));
    return value;
}

// Read by hand: the poll reads three integers in every status report, ten
// reports a second.
int parseInt(const QString &text)
{
    const qsizetype size = text.size();
    qsizetype end = 0;
    // Only blanks in front are skipped. "12 " fails, because the scan stops at the blank before
    // the end of the text, whereas parseReal accepts it.
    while (end < size && text.at(end) == u' ')
        ++end;
    const qsizetype start = end;
    if (end < size && (text.at(end) == u'+' || text.at(end) == u'-'))
        ++end;
    const qsizetype firstDigit = end;
    while (end < size && text.at(end) >= u'0' && text.at(end) <= u'9')
        ++end;
    // Digits to the end of the text, or to a line end that closes it.
    const bool digitsOnly = end > firstDigit && (end == size || (end == size - 1 && text.at(end) == u'\n'));
    bool ok = false;
    // The slice includes the sign. Conversion itself fails beyond 64 bits; the range check then
    // refuses what fits 64 bits but not an int, such as "2147483648".
    const qlonglong value = digitsOnly ? QStringView(text).sliced(start, end - start).toLongLong(&ok) : 0;
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw StationError(
            QStringLiteral("Значение \"%1\" не целое число. Введите целое число, без дробной части.").arg(text));
    return int(value);
}

long double roundHalfEven(long double value)
{
    // nearbyintl follows the thread's current rounding mode, so the mode is set for this call and
    // put back for other code. 2.5 gives 2 and 3.5 gives 4.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double result = std::nearbyintl(value);
    std::fesetround(previous);
    return result;
}

} // namespace NumberFormat
