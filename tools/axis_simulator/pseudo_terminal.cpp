/*
 * Opens a pseudo-terminal pair, sets it to raw mode and moves bytes through the master side. The
 * constructor does all the setup or throws; afterwards send() and receive() work without blocking,
 * and the destructor closes both descriptors.
 */
#include "pseudo_terminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads errno, so call it straight after the failed call.
[[noreturn]] void fail(const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

} // namespace

PseudoTerminal::PseudoTerminal()
{
    // O_NONBLOCK lets receive() read until nothing is left without hanging; O_NOCTTY keeps the
    // terminal from becoming the process's controlling terminal.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        fail("posix_openpt");
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        fail("grantpt/unlockpt");
    const char *name = ptsname(m_master);
    if (!name)
        fail("ptsname");
    m_devicePath = QString::fromLocal8Bit(name);

    // Raw before the station opens the device: switching a terminal to raw
    // later would flush bytes the station has already written.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0)
        fail("open slave");
    termios mode{};
    if (tcgetattr(m_slave, &mode) != 0)
        fail("tcgetattr");
    // Raw mode also turns off echo, which would otherwise return the simulator's own packets to it
    // as received commands.
    cfmakeraw(&mode);
    cfsetispeed(&mode, B115200);
    cfsetospeed(&mode, B115200);
    if (tcsetattr(m_slave, TCSANOW, &mode) != 0)
        fail("tcsetattr");
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void PseudoTerminal::send(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_master, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A full buffer ends the loop here, and the unsent rest is dropped.
        if (n <= 0)
            return;
        data += n;
        left -= n;
    }
}

QByteArray PseudoTerminal::receive()
{
    QByteArray received;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Running out of data shows up as a failed read, the normal way out.
        if (n <= 0)
            break;
        received.append(buffer, n);
    }
    return received;
}
