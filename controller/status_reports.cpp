#include "controller/status_reports.h"

#include "controller/axis_units.h"
#include "core/blank_trim.h"
#include "core/number_format.h"
#include "controller/report_items.h"
#include "core/station_error.h"
#include "core/station_state.h"
#include "core/trace_log.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// The value text of an item: the characters from a fixed position, at most
// count of them, trimmed.
QString valueText(const QString &item, qsizetype firstIndex, qsizetype count)
{
    return trimBlanksAndControls(item.mid(firstIndex, count));
}

// A value that is no decimal integer ends the report at its item, silently.
std::optional<int> integerValue(const QString &text)
{
    try {
        return NumberFormat::parseInt(text);
    } catch (const StationError &) {
        return std::nullopt;
    }
}

} // namespace

StatusReports::StatusReports(StationState &state, const StationSettings &settings, TraceLog &trace, QObject *parent)
    : QObject(parent), m_state(state), m_settings(settings), m_trace(trace)
{}

void StatusReports::readPacket(const QString &packet)
{
    const QString text = trimBlanksAndControls(packet);
    if (text.startsWith(QStringLiteral("STAGE"))) {
        emit stageReceived(packet);
        m_trace.appendLine(QStringLiteral("STAGE = ") + packet);
    }
    if (!text.startsWith(QStringLiteral("GET_ALL"))) {
        m_trace.appendLine(text);
        return;
    }

    const QStringList items = ReportItems::split(packet);
    int valuesRead = 0;
    // Right to left: when a name repeats, the leftmost value is the one kept.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (!readItem(trimBlanksAndControls(items.at(i)), valuesRead))
            return;
    }
    if (valuesRead == AllValues)
        emit statusReportRead();
}

bool StatusReports::readItem(const QString &item, int &valuesRead)
{
    if (item.startsWith(QStringLiteral("getIn"))) {
        const std::optional<int> value = integerValue(valueText(item, 6, 5));
        if (!value)
            return false;
        m_state.machineInputs = *value;
        valuesRead |= InputByte;
    }

    // Input bit 1 is the emergency-stop circuit: clear means pressed.
    emit emergencyNoticeChanged(InputBit(m_state.machineInputs, 1) == 0 ? QStringLiteral("Аварийный стоп") : QString());

    if (item.startsWith(QStringLiteral("Pos"))) {
        const QString text = valueText(item, 4, 30);
        if (text.size() >= 8) {
            m_state.actualPositionTenths = 0;
        } else {
            const std::optional<int> pulses = integerValue(text);
            if (!pulses)
                return false;
            const long double tenths = std::trunc(PulsesToMm(m_settings, *pulses) * 10);
            if (tenths < std::numeric_limits<int>::min() || tenths > std::numeric_limits<int>::max())
                return false; // beyond what the position display can hold
            m_state.actualPositionTenths = int(tenths);
        }
        valuesRead |= Position;
    }

    if (item.startsWith(QStringLiteral("setOut"))) {
        const std::optional<int> value = integerValue(valueText(item, 7, 5));
        if (!value)
            return false;
        m_state.controllerOutputs = *value;
        valuesRead |= OutputByte;
    }
    return true;
}
