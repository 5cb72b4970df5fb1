#include "serial_device.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <termios.h>

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

std::optional<QString> serialDeviceLoss(const QSerialPort &port)
{
    // A zero-length poll: a hung-up terminal reports POLLHUP, a descriptor
    // that is no longer valid POLLNVAL; noise on the line reports neither.
    pollfd device{port.handle(), POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&device, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return systemText(errno);
    if ((device.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0)
        return std::nullopt;
    // A hung-up terminal refuses every request, with the system's reason.
    termios mode{};
    if (::tcgetattr(port.handle(), &mode) != 0)
        return systemText(errno);
    return port.errorString();
}
