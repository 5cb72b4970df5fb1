#include "controller/axis_units.h"

#include "core/number_format.h"
#include "core/station_error.h"
#include "core/station_settings.h"

#include <cmath>
#include <limits>

// The conversions must give the same last bit as the controller's settings
// were tuned with: 64-bit significand arithmetic, not double.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "axis unit conversions need 80-bit extended long double (x86 with g++ or clang)");

namespace {

// Pi rounded to the 64-bit significand, as the x87 FLDPI instruction loads it.
constexpr long double Pi = 3.14159265358979323846264338327950288L;

// The run-time's division error, with the settings that cause it.
StationError zeroAxisSetting(const QString &operation)
{
    return StationError(
        QStringLiteral("Миллиметры и импульсы оси не пересчитываются (%1): настройка QTY_TEETH, MODUL или "
                       "QTY_IMPULS равна 0 или не задана. Исправьте её и перезапустите станцию.")
            .arg(operation));
}

// Pulses per millimetre: QTY_IMPULS / (QTY_TEETH * (MODUL * pi)), in that order.
long double pulseRatio(const StationSettings &settings)
{
    const long double circumference = static_cast<long double>(settings.pinionTeeth) * (settings.pinionModule * Pi);
    if (circumference == 0) {
        throw zeroAxisSetting(settings.pulsesPerRevolution == 0 ? QStringLiteral("ноль делится на ноль")
                                                                : QStringLiteral("деление на ноль"));
    }
    const long double ratio = static_cast<long double>(settings.pulsesPerRevolution) / circumference;
    if (ratio == 0)
        throw zeroAxisSetting(QStringLiteral("деление на ноль"));
    return ratio;
}

} // namespace

QString mmToPulses(const StationSettings &settings, long double mm)
{
    const long double pulses = std::trunc(mm * pulseRatio(settings));
    // The text must be an exact 64-bit count; anything beyond is no length.
    if (!std::isfinite(pulses) || std::fabs(pulses) >= 9.2233720368547758e18L)
        throw StationError(QStringLiteral("Длина не пересчитана в импульсы: их число вне счётчика оси. Проверьте длину "
                                          "и настройки QTY_IMPULS, MODUL и QTY_TEETH."));
    return QString::number(static_cast<qint64>(pulses));
}

bool fitsAxisCounter(const StationSettings &settings, long double mm)
{
    const long double pulses = std::trunc(mm * pulseRatio(settings));
    return pulses >= std::numeric_limits<qint32>::min() && pulses <= std::numeric_limits<qint32>::max();
}

long double pulsesToMm(const StationSettings &settings, int pulses)
{
    const long double ratio = pulseRatio(settings);
    const long double tenths = (static_cast<long double>(pulses) / ratio) * 10;
    return NumberFormat::roundHalfEven(tenths) / 10;
}

int inputBit(int value, int n)
{
    int bits[9] = {};
    long long rest = value;
    int weight = 128;
    for (int k = 8; k >= 1; --k) {
        if (rest - weight >= 0) {
            bits[k] = 1;
            rest -= weight;
        }
        weight /= 2;
    }
    return (n >= 1 && n <= 8) ? bits[n] : 0;
}
