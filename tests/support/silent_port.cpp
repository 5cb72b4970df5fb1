#include "silent_port.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

SilentPort::SilentPort()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return;
    const char *slave = ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0 ? ::ptsname(m_master) : nullptr;
    if (slave == nullptr) {
        ::close(m_master);
        m_master = -1;
        return;
    }
    m_path = QString::fromLocal8Bit(slave);
    // Held open here too: a master without any open slave reports a hang-up,
    // which would wake the drain without end between the station's openings.
    m_heldSlave = ::open(slave, O_RDWR | O_NOCTTY | O_NONBLOCK);
    // Read away what the station writes, so that its writes never fill the
    // terminal's buffer however long a test runs.
    m_drain = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    QObject::connect(m_drain.get(), &QSocketNotifier::activated, m_drain.get(), [fd = m_master] {
        char bytes[4096];
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
    });
}

SilentPort::~SilentPort()
{
    m_drain.reset();
    if (m_heldSlave >= 0)
        ::close(m_heldSlave);
    if (m_master >= 0)
        ::close(m_master);
}
