#pragma once

#include <QProcess>
#include <QString>

// The axis controller simulator as a child process on a pseudo-terminal,
// reachable through a symbolic link; it ends with this object.
class SimulatorChild
{
public:
    // Throws StationError when the simulator does not start or names no device.
    SimulatorChild(const QString &program, const QString &linkPath, const QStringList &extraArguments);
    ~SimulatorChild();
    SimulatorChild(const SimulatorChild &) = delete;
    SimulatorChild &operator=(const SimulatorChild &) = delete;

    // One line of the simulator's console, such as "estop 1".
    void input(const QByteArray &line);

private:
    QProcess m_process;
};
