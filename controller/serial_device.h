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
