#pragma once

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QString>

#include <optional>

class QSocketNotifier;

// Nothing while the device behind the open port is still there, as after a
// read or write that found nothing to do this time (noise on the line, an
// interrupted call). Once the device has really gone away (adapter pulled,
// the far end of a pseudo-terminal closed): the system's text for what the
// device answers now, rather than the leftover error of some earlier call.
// Asks without reading or writing anything.
std::optional<QString> serialDeviceLoss(const QSerialPort &port);

// What became of bytes handed to the device.
struct DeviceWrite
{
    enum class Outcome
    {
        Taken,    // the system has taken every byte
        TimedOut, // the device's queue stayed full until the deadline
        Failed,   // the system refused the write: reason says why
    };
    Outcome outcome = Outcome::Taken;
    QString reason;
};

// Hands bytes to the device behind the open port and returns once the
// system has taken all of them, waiting while the device's queue is full,
// at most until deadline. Where the system allows, the bytes go to the
// device directly, past the port's own buffer: the poll writes ten times a
// second, and that buffer would wake the event loop twice for every write
// to switch its watch for a writable device on and off.
DeviceWrite writeToDevice(QSerialPort &port, const QByteArray &bytes, const QDeadlineTimer &deadline);

// The port's own watch for arriving bytes, which wakes the event loop for
// every answer; none where the port has no such watch to switch off.
QSocketNotifier *arrivalWatch(QSerialPort &port);

// What the system holds for the open port, read past the port's own buffer
// while its arrival watch is off. failed: the system refused the read or the
// line has hung up, which may mean the device has gone.
struct DeviceRead
{
    QByteArray bytes;
    bool failed = false;
};
DeviceRead readFromDevice(QSerialPort &port);

// Why the configured path cannot be a serial port at all (a regular file, a
// folder), in the operator's words; nothing when it may be one.
std::optional<QString> notASerialDevice(const QString &path);

// Why the system refused to open the port for want of rights, in the
// operator's words, and what to do: another program holds the port (named
// where the system tells), or the station's user may not use the device.
// systemText: what the port said.
QString accessRefusedReason(const QString &path, const QString &systemText);
