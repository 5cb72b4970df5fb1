#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair in raw mode: the simulator holds the master side,
// the station opens the slave device as its serial port. The simulator keeps
// a slave descriptor of its own open so the master never sees a hang-up
// while the station is not connected.
class PseudoTerminal
{
public:
    PseudoTerminal(); // throws std::runtime_error
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    int masterFd() const { return m_master; }
    QString devicePath() const { return m_devicePath; }

    // Non-blocking; what the line cannot take now is dropped, as a device
    // with a full transmit buffer would.
    void send(const QByteArray &bytes);
    // Everything available now (empty when nothing is).
    QByteArray receive();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_devicePath;
};
