#include "controller/serial_device.h"

#include <windows.h>

std::optional<QString> serialDeviceLoss(const QSerialPort &port)
{
    // A removed adapter fails every request on its handle; reading the modem
    // lines changes nothing on the port.
    DWORD modemStatus = 0;
    if (GetCommModemStatus(port.handle(), &modemStatus))
        return std::nullopt;
    return port.errorString();
}

DeviceWrite writeToDevice(QSerialPort &port, const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    // Through the port's own buffer: its wait takes in what arrives
    // meanwhile, so a wait that ends early with bytes still pending waits on
    // unless the device has gone.
    if (port.write(bytes) != bytes.size())
        return {DeviceWrite::Outcome::Failed, port.errorString()};
    while (port.bytesToWrite() > 0) {
        if (port.waitForBytesWritten(int(deadline.remainingTime())))
            continue;
        if (const std::optional<QString> loss = serialDeviceLoss(port))
            return {DeviceWrite::Outcome::Failed, *loss};
        if (deadline.hasExpired())
            return {DeviceWrite::Outcome::TimedOut, QString()};
    }
    return {};
}

QSocketNotifier *arrivalWatch(QSerialPort &)
{
    return nullptr; // the port reads with overlapped calls of its own
}

DeviceRead readFromDevice(QSerialPort &port)
{
    return {port.readAll(), false}; // what the port's own reads have taken in
}

std::optional<QString> notASerialDevice(const QString &)
{
    return std::nullopt; // a port name such as COM3 is no path on disk
}

QString accessRefusedReason(const QString &, const QString &systemText)
{
    // A COM port opens for one program at a time; which one the system does not say.
    return systemText + QStringLiteral("; порт занят другой программой или нет прав на него");
}
