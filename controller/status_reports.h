#pragma once

#include "controller/machine_status.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class TraceLog;
struct StationSettings;

// Reads the controller's packets and owns what the controller reported last:
// the input byte, the position and the output byte of its status reports.
// Stage packets, every other packet and the reports left out (below) go to
// the trace.
//
// A report is taken whole or not at all. The controller answers every
// status request with all three values, once each; noise on the line breaks
// reports (a position too long to be one, a value that is no number, a stray
// byte inside an item, a cut-off report closed by a stray ">"), and what
// broke one value may have turned another into a different number that
// still reads. A false input would lower the stop or move on to the next
// position under a piece being cut, while a report left out costs one poll
// interval. So a report that lacks a value, repeats one or has one that
// does not read changes nothing: not the position, the inputs, the outputs
// or the emergency-stop notice.
class StatusReports : public QObject
{
    Q_OBJECT
public:
    StatusReports(const StationSettings &settings, TraceLog &trace, QObject *parent = nullptr);

    // One complete packet, delimiters removed, read from the last "<" in it
    // on. A report that is not whole is left out and traced; nothing is
    // shown to the operator. Axis
    // settings that give no conversion raise their error after the report's
    // inputs and outputs are taken.
    void readPacket(const QString &received);

    // The values as last reported; all 0 before the first report.
    const MachineStatus &status() const { return m_status; }

signals:
    // After every status report taken that changed a value (also one whose
    // position the axis settings could not convert: its inputs and outputs).
    void statusChanged(const MachineStatus &status);
    // emergencyStopLabel: "Аварийный стоп" or empty, refreshed by every report taken.
    void emergencyNoticeChanged(const QString &text);
    // stageLabel: the stage packet as received.
    void stageReceived(const QString &packet);
    // A status report taken: the controller is answering.
    void statusReportRead();

private:
    struct ReportValues
    {
        int inputs = 0;
        int outputs = 0;
        int pulses = 0;
    };

    // Nothing when the report is not whole.
    static std::optional<ReportValues> readValues(const QStringList &items);
    // Nothing when the position is beyond what the display can hold.
    std::optional<int> positionTenths(int pulses) const;
    void take(const MachineStatus &next);

    const StationSettings &m_settings;
    TraceLog &m_trace;
    MachineStatus m_status;
};
