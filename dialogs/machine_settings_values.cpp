/*
 * Turns what the operator types or drags into checked values, and values back into text for
 * display and storage. Numeric entries are parsed first and then compared with their limits, and
 * one that falls outside throws a StationError, so the caller has nothing to store. Lengths change
 * spelling on the way: parsing wants a decimal comma, while the box and the stored row use a
 * point.
 */
#include "dialogs/machine_settings_values.h"

#include "controller/axis_units.h"
#include "core/number_format.h"
#include "core/station_error.h"
#include "core/station_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

StationError outsideAxisRange(const QString &entry)
{
    return StationError(QStringLiteral("Значение ") + entry + QStringLiteral(" мм вне рабочего диапазона оси"));
}

} // namespace

QString pointDecimal(const QString &entry)
{
    QString text = entry;
    text.replace(u',', u'.');
    return text;
}

long double zeroEntryMm(const QString &entry)
{
    // parseReal reads the comma form, so "12.5" goes in as "12,5".
    QString regional = entry;
    regional.replace(u'.', u',');
    return NumberFormat::parseReal(regional);
}

QString maxLengthFromEntry(const QString &entry)
{
    const long double wholeMm = std::trunc(NumberFormat::parseReal(entry));
    // The check comes before the cast because converting a floating value beyond the range of int
    // is undefined. Truncation comes earlier still, so "2147483647,9" passes as 2147483647.
    if (wholeMm < std::numeric_limits<int>::min() || wholeMm > std::numeric_limits<int>::max())
        throw outsideAxisRange(entry);
    return QString::number(static_cast<int>(wholeMm));
}

long double checkedZeroMm(const StationSettings &settings, const QString &entry)
{
    const long double zeroMm = zeroEntryMm(entry);
    if (!fitsAxisCounter(settings, zeroMm))
        throw outsideAxisRange(entry);
    return zeroMm;
}

QString settingValueText(long double mm)
{
    QString text = NumberFormat::general(mm);
    text.replace(u',', u'.');
    return text;
}

QString zeroStatementText(const QString &valueText)
{
    return QStringLiteral("update VARIABLES s set s.VAR_STR = '") + valueText +
           QStringLiteral("' where upper(s.KODS) = 'ZERO';");
}

int speedSliderPosition(const QString &speedDefault)
{
    // A number outside the range is pulled in, not refused: "30000" gives 25000 and "50" gives
    // 100.
    return std::clamp(NumberFormat::parseInt(speedDefault), SlowestSpeed, FastestSpeed);
}

QString speedFromEntry(const QString &entry)
{
    const int speed = NumberFormat::parseInt(entry);
    if (speed < SlowestSpeed || speed > FastestSpeed)
        throw StationError(QStringLiteral("Скорость %1 вне диапазона ползунка скорости: от %2 до %3")
                               .arg(entry.trimmed())
                               .arg(SlowestSpeed)
                               .arg(FastestSpeed));
    return QString::number(speed);
}

bool optionFromEntry(const QString &entry)
{
    for (const bool on : {true, false}) {
        // The match is exact, so "1" with a blank beside it is refused.
        if (entry == optionText(on))
            return on;
    }
    throw StationError(QStringLiteral("Значение \"%1\" не подходит для флажка: пишется %2 (включён) или %3 (выключен)")
                           .arg(entry, optionText(true), optionText(false)));
}

QString speedPercentText(int speed)
{
    // The cast keeps the division from being an integer one: 100 gives 0.4 and shows "0 %", 30000
    // gives 120 and shows "120 %".
    const long double percent = static_cast<long double>(speed) / FastestSpeed * 100;
    return QString::number(static_cast<qint64>(NumberFormat::roundHalfEven(percent))) + QStringLiteral(" %");
}
