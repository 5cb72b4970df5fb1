#pragma once

#include "controller/machine_status.h"

#include <QObject>
#include <QString>

class TraceLog;
struct StationSettings;

// Reads the controller's packets and owns what the controller reported last.
// A status report updates the input byte, the position and the output byte
// item by item (right to left); stage packets and every other packet go to
// the trace.
class StatusReports : public QObject
{
    Q_OBJECT
public:
    StatusReports(const StationSettings &settings, TraceLog &trace, QObject *parent = nullptr);

    // One complete packet, delimiters removed. A value that does not convert
    // ends that report at that item; nothing is shown to the operator.
    void readPacket(const QString &packet);

    // The values as last reported; all 0 before the first report.
    const MachineStatus &status() const { return m_status; }

signals:
    // After every status report that changed a value (also one that ended
    // early at a value that does not convert: what it read stays).
    void statusChanged(const MachineStatus &status);
    // emergencyStopLabel: "Аварийный стоп" or empty, refreshed after every item of a report.
    void emergencyNoticeChanged(const QString &text);
    // stageLabel: the stage packet as received.
    void stageReceived(const QString &packet);
    // A status report that carried the input byte, the position and the
    // output byte, each of them read: the controller is answering.
    void statusReportRead();

private:
    enum ReportValue
    {
        InputByte = 1,
        Position = 2,
        OutputByte = 4,
        AllValues = 7
    };

    bool readItem(const QString &item, int &valuesRead);

    const StationSettings &m_settings;
    TraceLog &m_trace;
    MachineStatus m_status;
};
