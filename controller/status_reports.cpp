#include "controller/status_reports.h"

#include "controller/axis_units.h"
#include "controller/report_items.h"
#include "core/blank_trim.h"
#include "core/number_format.h"
#include "core/station_error.h"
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

StatusReports::StatusReports(const StationSettings &settings, TraceLog &trace, QObject *parent)
    : QObject(parent), m_settings(settings), m_trace(trace)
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

    const MachineStatus before = m_status;
    const QStringList items = ReportItems::split(packet);
    int valuesRead = 0;
    bool complete = true;
    // A report that ends early keeps what it read to the right of the bad
    // value, also when the axis settings give no conversion: say so.
    const auto announceChange = [&] {
        if (m_status != before)
            emit statusChanged(m_status);
    };
    try {
        // Right to left: when a name repeats, the leftmost value is the one kept.
        for (qsizetype i = items.size() - 1; i >= 0 && complete; --i)
            complete = readItem(trimBlanksAndControls(items.at(i)), valuesRead);
    } catch (...) {
        announceChange();
        throw;
    }
    announceChange();
    if (complete && valuesRead == AllValues)
        emit statusReportRead();
}

bool StatusReports::readItem(const QString &item, int &valuesRead)
{
    if (item.startsWith(QStringLiteral("getIn"))) {
        const std::optional<int> value = integerValue(valueText(item, 6, 5));
        if (!value)
            return false;
        m_status.inputs = *value;
        valuesRead |= InputByte;
    }

    emit emergencyNoticeChanged(m_status.emergencyStopClear() ? QString() : QStringLiteral("Аварийный стоп"));

    if (item.startsWith(QStringLiteral("Pos"))) {
        const QString text = valueText(item, 4, 30);
        if (text.size() >= 8) {
            m_status.positionTenths = 0;
        } else {
            const std::optional<int> pulses = integerValue(text);
            if (!pulses)
                return false;
            const long double tenths = std::trunc(pulsesToMm(m_settings, *pulses) * 10);
            if (tenths < std::numeric_limits<int>::min() || tenths > std::numeric_limits<int>::max())
                return false; // beyond what the position display can hold
            m_status.positionTenths = int(tenths);
        }
        valuesRead |= Position;
    }

    if (item.startsWith(QStringLiteral("setOut"))) {
        const std::optional<int> value = integerValue(valueText(item, 7, 5));
        if (!value)
            return false;
        m_status.outputs = *value;
        valuesRead |= OutputByte;
    }
    return true;
}
