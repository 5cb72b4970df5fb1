#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

// One line per received command: wall-clock time to the millisecond, the gap
// since the previous command's first byte in milliseconds, and the command
// as it came over the line (unrecognised bytes start with "?").
//   2024-05-02T10:15:03.118<TAB>100.412<TAB>setSpeed3000
class CommandLog
{
public:
    // An empty path logs nothing. Arrival times count from clockStart.
    // Throws std::runtime_error when the file cannot be written.
    CommandLog(const QString &path, const QDateTime &clockStart);

    void record(const QString &command, qint64 arrivedNs);

private:
    QFile m_file;
    QDateTime m_clockStart;
    qint64 m_previousNs = -1;
};
