/*
 * Writes received commands to a tab-separated text file, each line stamped from a start time plus
 * the command's arrival offset.
 */
#include "command_log.h"

#include <stdexcept>

CommandLog::CommandLog(const QString &path, const QDateTime &clockStart) : m_file(path), m_clockStart(clockStart)
{
    // The file stays closed here, which record() takes as logging switched off.
    if (path.isEmpty())
        return;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw std::runtime_error("cannot write the command log " + path.toStdString() + ": " +
                                 m_file.errorString().toStdString());
}

void CommandLog::record(const QString &command, qint64 arrivedNs)
{
    if (!m_file.isOpen())
        return;
    // The first command has no predecessor and gets "-"; arrivals at 5000000 and 105412000 ns give
    // 100.412.
    const QString gap =
        m_previousNs < 0 ? QStringLiteral("-") : QString::number(double(arrivedNs - m_previousNs) / 1e6, 'f', 3);
    m_previousNs = arrivedNs;
    const QString time = m_clockStart.addMSecs(arrivedNs / 1000000).toString(Qt::ISODateWithMs);
    m_file.write((time + u'\t' + gap + u'\t' + command + u'\n').toUtf8());
    // Flushed per line: tests and operators read the log while it grows.
    m_file.flush();
}
