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

std::optional<QString> notASerialDevice(const QString &)
{
    return std::nullopt; // a port name such as COM3 is no path on disk
}

QString accessRefusedAdvice()
{
    return QStringLiteral("порт занят другой программой или нет прав на него");
}
