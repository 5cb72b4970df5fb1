#include "serial_device.h"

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
