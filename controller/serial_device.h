#pragma once

#include <QSerialPort>
#include <QString>

#include <optional>

// Nothing while the device behind the open port is still there, as after a
// read or write that found nothing to do this time (noise on the line, an
// interrupted call). Once the device has really gone away (adapter pulled,
// the far end of a pseudo-terminal closed): the system's text for what the
// device answers now, rather than the leftover error of some earlier call.
// Asks without reading or writing anything.
std::optional<QString> serialDeviceLoss(const QSerialPort &port);

// Why the configured path cannot be a serial port at all (a regular file, a
// folder), in the operator's words; nothing when it may be one.
std::optional<QString> notASerialDevice(const QString &path);

// What the operator can do when the system refuses access to the port.
QString accessRefusedAdvice();
