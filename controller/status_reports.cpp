#include "controller/status_reports.h"

#include "controller/axis_units.h"
#include "controller/report_items.h"
#include "core/blank_trim.h"
#include "core/number_format.h"
#include "core/station_error.h"
#include "core/trace_log.h"

#include <cmath>
#include <limits>

namespace {

// The value text of an item: the characters from a fixed position, at most
// count of them, trimmed.
QString valueText(const QString &item, qsizetype firstIndex, qsizetype count)
{
    return trimBlanksAndControls(item.mid(firstIndex, count));
}

std::optional<int> integerValue(const QString &text)
{
    try {
        return NumberFormat::parseInt(text);
    } catch (const StationError &) {
        return std::nullopt;
    }
}

// The controller counts at most seven characters of pulses (a sign
// included): a longer value is no position, whatever its characters.
constexpr qsizetype LongestPosition = 7;

} // namespace

StatusReports::StatusReports(const StationSettings &settings, TraceLog &trace, QObject *parent)
    : QObject(parent), m_settings(settings), m_trace(trace)
{}

void StatusReports::readPacket(const QString &received)
{
    // A "<" inside a packet began a new one: what came before it is the rest
    // of a packet cut off before its ">" (noise on the line), as good as text
    // outside any packet.
    const QString packet = received.sliced(received.lastIndexOf(u'<') + 1);
    const QString text = trimBlanksAndControls(packet);
    if (text.startsWith(QStringLiteral("STAGE"))) {
        emit stageReceived(packet);
        m_trace.appendLine(QStringLiteral("STAGE = ") + packet);
    }
    if (!text.startsWith(QStringLiteral("GET_ALL"))) {
        m_trace.appendLine(text);
        return;
    }

    const std::optional<ReportValues> values = readValues(ReportItems::split(packet));
    if (!values) {
        m_trace.appendLine(text); // left out, but seen
        return;
    }
    MachineStatus next = m_status;
    next.inputs = values->inputs;
    next.outputs = values->outputs;
    std::optional<int> tenths;
    try {
        tenths = positionTenths(values->pulses);
    } catch (...) {
        // Axis settings that give no conversion are no fault of the line:
        // the report's inputs and outputs still hold.
        take(next);
        throw;
    }
    if (!tenths) {
        m_trace.appendLine(text);
        return;
    }
    next.positionTenths = *tenths;
    take(next);
    emit statusReportRead();
}

std::optional<StatusReports::ReportValues> StatusReports::readValues(const QStringList &items)
{
    std::optional<int> inputs;
    std::optional<int> pulses;
    std::optional<int> outputs;
    for (const QString &untrimmed : items) {
        const QString item = trimBlanksAndControls(untrimmed);
        std::optional<int> *value = nullptr;
        QString text;
        if (item.startsWith(QStringLiteral("getIn"))) {
            value = &inputs;
            text = valueText(item, 6, 5);
        } else if (item.startsWith(QStringLiteral("Pos"))) {
            value = &pulses;
            text = valueText(item, 4, 30);
            if (text.size() > LongestPosition)
                return std::nullopt;
        } else if (item.startsWith(QStringLiteral("setOut"))) {
            value = &outputs;
            text = valueText(item, 7, 5);
        } else {
            continue; // the echo, or a word the station does not read
        }
        // The controller names each value once: a second one is noise.
        if (*value)
            return std::nullopt;
        *value = integerValue(text);
        if (!*value)
            return std::nullopt;
    }
    if (!inputs || !pulses || !outputs)
        return std::nullopt;
    return ReportValues{*inputs, *outputs, *pulses};
}

std::optional<int> StatusReports::positionTenths(int pulses) const
{
    const long double tenths = std::trunc(pulsesToMm(m_settings, pulses) * 10);
    if (tenths < std::numeric_limits<int>::min() || tenths > std::numeric_limits<int>::max())
        return std::nullopt; // beyond what the position display can hold
    return int(tenths);
}

void StatusReports::take(const MachineStatus &next)
{
    const bool changed = next != m_status;
    m_status = next;
    emit emergencyNoticeChanged(m_status.emergencyStopClear() ? QString() : QStringLiteral("Аварийный стоп"));
    if (changed)
        emit statusChanged(m_status);
}
