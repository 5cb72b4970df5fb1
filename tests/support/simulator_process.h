#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The axis controller simulator, run as the build tree's axis-simulator on a
// fresh pseudo-terminal with its command log in a temporary folder.
class SimulatorProcess
{
public:
    struct LoggedCommand
    {
        QString text;
        double gapMs; // since the previous command; -1 for the first
    };

    explicit SimulatorProcess(const QStringList &extraArguments = {});
    ~SimulatorProcess();

    // Empty when the simulator is running; otherwise why not.
    QString error() const { return m_error; }
    QString device() const { return m_device; }

    QList<LoggedCommand> loggedCommands() const;
    QStringList loggedTexts() const;

    // A line for the simulator's standard input, such as "estop 1".
    void input(const QByteArray &line);

    // SIGTERM and wait; true when it ended by itself with exit code 0.
    bool terminate();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_device;
    QString m_error;
};
