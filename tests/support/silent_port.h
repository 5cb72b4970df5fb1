#pragma once

#include <QString>

#include <memory>

class QSocketNotifier;

// A serial port of the test's own, where nothing answers: the slave side of
// a pseudo-terminal whose master reads and drops whatever the station sends.
// A station made by a test opens it as it would open a port with no
// controller on the cable, without reaching a real port of the machine that
// another test may hold at the same moment.
class SilentPort
{
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort &) = delete;
    SilentPort &operator=(const SilentPort &) = delete;

    // Empty when no pseudo-terminal could be made.
    QString path() const { return m_path; }

private:
    int m_master = -1;
    int m_heldSlave = -1;
    QString m_path;
    std::unique_ptr<QSocketNotifier> m_drain;
};
