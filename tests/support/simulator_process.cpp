/*
 * Starts the axis-simulator program, takes the device name from the first line it prints, and
 * reads back the command log it writes. The constructor blocks until that line arrives or a step
 * fails; a failure leaves its reason in m_error and m_device empty, so error() comes before
 * device(). The log is parsed from disk again on each call, with nothing cached between calls.
 */
#include "simulator_process.h"

#include "temp_station.h"

#include <QFile>

SimulatorProcess::SimulatorProcess(const QStringList &extraArguments)
{
    const QString program = builtExecutable(QStringLiteral("axis-simulator"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("axis-simulator not found under VARMET_BINARY_DIR");
        return;
    }
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program, QStringList{QStringLiteral("--log"), m_dir.filePath(QStringLiteral("commands.log"))} +
                                 extraArguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return;
    }
    // Output can arrive in pieces, so this waits for a whole line. The ten seconds limit each
    // wait, not their sum.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(10000)) {
            m_error = QStringLiteral("the simulator printed no device: ") +
                      QString::fromLocal8Bit(m_process.readAllStandardError());
            return;
        }
    }
    m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
}

SimulatorProcess::~SimulatorProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QList<SimulatorProcess::LoggedCommand> SimulatorProcess::loggedCommands() const
{
    QFile file(m_dir.filePath(QStringLiteral("commands.log")));
    QList<LoggedCommand> commands;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return commands;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).chopped(1).split(u'\t');
        // Lines without exactly three tab-separated fields are skipped. The second field is the
        // gap, the third the text: "-" becomes -1, "250" becomes 250.0.
        if (fields.size() == 3)
            commands.append({fields.at(2), fields.at(1) == QStringLiteral("-") ? -1 : fields.at(1).toDouble()});
    }
    return commands;
}

QStringList SimulatorProcess::loggedTexts() const
{
    QStringList texts;
    for (const LoggedCommand &command : loggedCommands())
        texts << command.text;
    return texts;
}

void SimulatorProcess::input(const QByteArray &line)
{
    m_process.write(line + '\n');
    m_process.waitForBytesWritten(5000);
}

bool SimulatorProcess::terminate()
{
    m_process.terminate();
    return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::NormalExit &&
           m_process.exitCode() == 0;
}
