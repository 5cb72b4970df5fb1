#include "dashboard/idle_setting.h"

#include "core/number_format.h"
#include "core/station_error.h"

std::optional<int> idleMinutesSetting(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return DefaultIdleMinutes;
    try {
        const int minutes = NumberFormat::parseInt(trimmed);
        if (minutes >= 1 && minutes <= MostIdleMinutes)
            return minutes;
    } catch (const StationError &) {
        // Not a number: refused as one out of range is.
    }
    return std::nullopt;
}
