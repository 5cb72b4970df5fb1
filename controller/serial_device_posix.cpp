#include "controller/serial_device.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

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

DeviceWrite writeToDevice(QSerialPort &port, const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    const int device = port.handle();
    qsizetype taken = 0;
    while (taken < bytes.size()) {
        const ssize_t written = ::write(device, bytes.constData() + taken, size_t(bytes.size() - taken));
        if (written >= 0) {
            taken += written;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return {DeviceWrite::Outcome::Failed, systemText(errno)};
        // The port is open without blocking: wait here for room in the
        // device's queue, without running the event loop.
        pollfd writable{device, POLLOUT, 0};
        const int ready = ::poll(&writable, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno != EINTR)
            return {DeviceWrite::Outcome::Failed, systemText(errno)};
        if (ready == 0)
            return {DeviceWrite::Outcome::TimedOut, QString()};
    }
    return {};
}

QSocketNotifier *arrivalWatch(QSerialPort &port)
{
    // The port's read watch is its child, made anew at every opening, and
    // switched on while the port is open for reading.
    const QList<QSocketNotifier *> watches = port.findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly);
    for (QSocketNotifier *watch : watches) {
        if (watch->type() == QSocketNotifier::Read && watch->socket() == port.handle() && watch->isEnabled())
            return watch;
    }
    return nullptr;
}

DeviceRead readFromDevice(QSerialPort &port)
{
    DeviceRead read;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(port.handle(), chunk, sizeof chunk);
        if (got > 0) {
            read.bytes.append(chunk, got);
            if (size_t(got) < sizeof chunk)
                return read; // the rest of the queue has come with it
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // Nothing more for now, or a line that has hung up (end of file) or
        // refuses the read.
        read.failed = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        return read;
    }
}

std::optional<QString> notASerialDevice(const QString &path)
{
    const QFileInfo entry(path);
    if (entry.isDir())
        return QStringLiteral("это папка, а не последовательный порт");
    // A device is no "file" here: only a regular file (or a link to one) is.
    if (entry.isFile())
        return QStringLiteral("это обычный файл, а не последовательный порт");
    return std::nullopt;
}

namespace {

bool hasOpen(const QString &pid, const QString &device)
{
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    const QFileInfoList open = descriptors.entryInfoList(QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(open.cbegin(), open.cend(),
                       [&device](const QFileInfo &descriptor) { return descriptor.symLinkTarget() == device; });
}

QString processText(const QString &pid)
{
    QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
    const QString program =
        name.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(name.readAll()).trimmed() : QString();
    return program.isEmpty() ? QStringLiteral("процесс %1").arg(pid)
                             : QStringLiteral("процесс %1, %2").arg(pid, program);
}

// The process that holds the device, as far as the system shows this user:
// first the one the port's lock file names (QSerialPort keeps one in
// /run/lock), since others may have the device open as well (a simulator
// keeps its own end of a pseudo-terminal open); else any that has it open.
std::optional<QString> processHolding(const QString &device)
{
    QString lockName = device.startsWith(QStringLiteral("/dev/")) ? device.mid(5) : QFileInfo(device).fileName();
    QFile lock(QStringLiteral("/run/lock/LCK..") + lockName.replace(u'/', u'_'));
    if (lock.open(QIODevice::ReadOnly)) {
        bool isPid = false;
        const QString pid = QString::fromLatin1(lock.readLine()).trimmed();
        if (pid.toLongLong(&isPid) > 0 && isPid && hasOpen(pid, device))
            return processText(pid);
    }
    const QDir processes(QStringLiteral("/proc"));
    for (const QString &pid : processes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        pid.toLongLong(&isPid);
        if (isPid && hasOpen(pid, device))
            return processText(pid);
    }
    return std::nullopt;
}

} // namespace

QString accessRefusedReason(const QString &path, const QString &systemText)
{
    if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0 && errno == EACCES)
        return systemText +
               QStringLiteral("; нет прав на устройство: пользователь станции должен входить в группу dialout");
    // The rights are there: the port's lock file, or its use by one program
    // at a time, keeps it for another program.
    const QString device = QFileInfo(path).canonicalFilePath();
    const std::optional<QString> holder = device.isEmpty() ? std::nullopt : processHolding(device);
    return QStringLiteral("порт занят другой программой") +
           (holder ? QStringLiteral(" (%1)").arg(*holder) : QString()) +
           QStringLiteral(": закройте её или укажите станции другой порт");
}
