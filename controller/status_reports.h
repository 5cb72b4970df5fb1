#pragma once

#include <QObject>
#include <QString>

class TraceLog;
struct StationSettings;
struct StationState;

// Reads the controller's packets: status reports update the input byte, the
// position and the output byte of the station state; stage packets and every
// other packet go to the trace.
class StatusReports : public QObject
{
    Q_OBJECT
public:
    StatusReports(StationState &state, const StationSettings &settings, TraceLog &trace, QObject *parent = nullptr);

    // One complete packet, delimiters removed. A value that does not convert
    // ends that report at that item; nothing is shown to the operator.
    void readPacket(const QString &packet);

signals:
    // emergencyStopLabel: "Аварийный стоп" or empty, refreshed after every item of a report.
    void emergencyNoticeChanged(const QString &text);
    // stageLabel: the stage packet as received.
    void stageReceived(const QString &packet);
    // A status report that carried the input byte, the position and the
    // output byte, each of them read: the controller is answering.
    void statusReportRead();

private:
    // The values a report can carry, one bit each.
    enum ReportValue
    {
        InputByte = 1,
        Position = 2,
        OutputByte = 4,
        AllValues = 7
    };

    // Stores one item of a status report and adds the value it read to
    // valuesRead; false when its value does not convert, which ends the
    // report there.
    bool readItem(const QString &item, int &valuesRead);

    StationState &m_state;
    const StationSettings &m_settings;
    TraceLog &m_trace;
};
