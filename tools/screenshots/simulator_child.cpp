/*
 * Runs the simulator for the lifetime of the object: the constructor returns only after a full
 * line of output has arrived, input() feeds its console, and the destructor asks it to terminate
 * and kills it after five seconds.
 */
#include "simulator_child.h"

#include "core/station_error.h"

SimulatorChild::SimulatorChild(const QString &program, const QString &linkPath, const QStringList &extraArguments)
{
    // Its console answers go nowhere; the first line names the device.
    m_process.start(program, QStringList{QStringLiteral("--link"), linkPath} + extraArguments);
    if (!m_process.waitForStarted(10000))
        throw StationError(program + QStringLiteral(": ") + m_process.errorString());
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(10000))
            throw StationError(QStringLiteral("The axis simulator named no device: ") +
                               QString::fromLocal8Bit(m_process.readAllStandardError()));
    }
}

SimulatorChild::~SimulatorChild()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void SimulatorChild::input(const QByteArray &line)
{
    m_process.write(line + '\n');
    m_process.waitForBytesWritten(5000);
    // Discards the answers received so far, so they do not pile up in the process buffer.
    m_process.readAllStandardOutput();
}
