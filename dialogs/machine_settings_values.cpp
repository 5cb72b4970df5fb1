/*
 * Turns typed entries into numbers and numbers into stored or displayed texts, throwing where an
 * entry cannot be used. The functions keep no state, so the window calls them before it changes
 * anything.
 */
#include "dialogs/machine_settings_values.h"

#include "controller/axis_units.h"
#include "core/number_format.h"
#include "core/station_error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

StationError outsideAxisRange(const QString &entry)
{
    return StationError(QStringLiteral("Значение ") + entry + QStringLiteral(" мм вне рабочего диапазона оси"));
}

} // namespace

long double zeroEntryMm(const QString &entry)
{
    QString regional = entry;
    regional.replace(u'.', u',');
    return NumberFormat::parseReal(regional);
}

QString maxLengthFromEntry(const QString &entry)
{
    // Cutting comes before the range check, so a fraction above the largest int does not refuse
    // it. The check in turn must precede the cast, which is undefined for a value outside int.
    const long double wholeMm = std::trunc(NumberFormat::parseReal(entry));
    if (wholeMm < std::numeric_limits<int>::min() || wholeMm > std::numeric_limits<int>::max())
        throw outsideAxisRange(entry);
    return QString::number(static_cast<int>(wholeMm));
}

void requireAxisLength(const StationSettings &settings, long double mm, const QString &entry)
{
    if (!fitsAxisCounter(settings, mm))
        throw outsideAxisRange(entry);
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
    // A text of 50 gives 100 and 30000 gives 25000.
    return std::clamp(NumberFormat::parseInt(speedDefault), SlowestSpeed, FastestSpeed);
}

QString speedPercentText(int speed)
{
    // The cast keeps the fraction; integer division would give 0 for speeds below FastestSpeed.
    const long double percent = static_cast<long double>(speed) / FastestSpeed * 100;
    return QString::number(static_cast<qint64>(NumberFormat::roundHalfEven(percent))) + QStringLiteral(" %");
}
