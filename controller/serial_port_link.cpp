#include "controller/serial_port_link.h"

#include "controller/serial_device.h"
#include "core/station_error.h"

#include <QDeadlineTimer>

namespace {

// A message that passes the system's text on says first, in the operator's
// language, what failed.
QString failure(const QString &whatFailed, const QString &systemText)
{
    return whatFailed + QStringLiteral(": ") + systemText;
}

} // namespace

SerialPortLink::SerialPortLink(QObject *parent) : AxisLink(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialPortLink::deliverArrived);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialPortLink::onError);
}

void SerialPortLink::setPortName(const QString &name)
{
    m_portName = name;
    m_port.setPortName(name);
}

void SerialPortLink::open()
{
    m_port.setBaudRate(QSerialPort::Baud115200);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_lost = false;
    m_splitter = PacketSplitter();
    const QString whatFailed = QStringLiteral("Не удалось открыть порт \"%1\"").arg(m_portName);
    if (const std::optional<QString> problem = notASerialDevice(m_portName))
        throw StationError(failure(whatFailed, *problem));
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QString reason = m_port.error() == QSerialPort::PermissionError
                                   ? accessRefusedReason(m_portName, m_port.errorString())
                                   : m_port.errorString();
        throw StationError(failure(whatFailed, reason));
    }
    // A pseudo-terminal has no modem lines; the port works all the same.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.clearError();
    m_arrivalWatch = arrivalWatch(m_port);
    applyArrivalWatch();
}

void SerialPortLink::close()
{
    m_arrivalWatch = nullptr;
    m_port.close();
}

bool SerialPortLink::isOpen() const
{
    return m_port.isOpen() && !m_lost;
}

void SerialPortLink::write(const QString &text)
{
    if (!isOpen())
        throw StationError(portNotOpenText());
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF));

    // Synchronous like the station always wrote: the call returns once the
    // system has taken every byte, within 1000 ms plus 100 ms per character.
    const DeviceWrite result = writeToDevice(m_port, bytes, QDeadlineTimer(1000 + 100 * bytes.size()));
    switch (result.outcome) {
    case DeviceWrite::Outcome::Taken:
        return;
    case DeviceWrite::Outcome::TimedOut:
        throw StationError(QStringLiteral("Порт \"%1\" не принял команду за отведённое время").arg(m_portName));
    case DeviceWrite::Outcome::Failed:
        break;
    }
    // A device that has gone is the loss, told once, whichever of the read
    // and this write notices it first.
    if (!m_lost) {
        if (const std::optional<QString> loss = serialDeviceLoss(m_port))
            noteLoss(*loss);
    }
    if (m_lost)
        throw StationError(m_lossReason);
    throw StationError(
        failure(QStringLiteral("Не удалось передать команду в порт \"%1\"").arg(m_portName), result.reason));
}

void SerialPortLink::setTakenByPoll(bool taken)
{
    m_takenByPoll = taken;
    // Switched on again, the watch reports at once what came meanwhile.
    applyArrivalWatch();
}

void SerialPortLink::takeArrived()
{
    deliverArrived();
}

void SerialPortLink::deliverArrived()
{
    const QStringList packets = m_splitter.feed(arrivedBytes());
    for (const QString &packet : packets) {
        if (!isOpen())
            return; // the device went away while a packet was handled
        emit packetReceived(packet);
    }
}

QByteArray SerialPortLink::arrivedBytes()
{
    QByteArray bytes;
    if (m_port.bytesAvailable() > 0) {
        bytes = m_port.readAll();
        applyArrivalWatch(); // reading the port's buffer switches its watch on
    }
    if (!isOpen() || !m_takenByPoll || !m_arrivalWatch)
        return bytes;
    const DeviceRead read = readFromDevice(m_port);
    bytes += read.bytes;
    if (read.failed) {
        if (const std::optional<QString> loss = serialDeviceLoss(m_port))
            noteLoss(*loss);
    }
    return bytes;
}

void SerialPortLink::applyArrivalWatch()
{
    if (m_arrivalWatch && m_port.isOpen())
        m_arrivalWatch->setEnabled(!m_takenByPoll);
}

void SerialPortLink::onError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return; // write failures raise at the write; no modem lines is no fault
    if (m_lost)
        return; // a vanished device keeps reporting read errors without end
    const std::optional<QString> loss = serialDeviceLoss(m_port);
    if (!loss) {
        // No data ready after all, or an interrupted call: no loss. The port
        // stops watching the line after such a read; setting its read buffer
        // size watches it again.
        m_port.setReadBufferSize(m_port.readBufferSize());
        applyArrivalWatch();
        return;
    }
    noteLoss(*loss);
}

void SerialPortLink::noteLoss(const QString &systemText)
{
    m_lost = true;
    m_lossReason =
        failure(QStringLiteral("Связь с контроллером оси потеряна, порт \"%1\" закрыт").arg(m_portName), systemText);
    // Closed outside the port's own notification, which is still running.
    QMetaObject::invokeMethod(
        this,
        [this, reason = m_lossReason] {
            close();
            emit linkLost(reason);
        },
        Qt::QueuedConnection);
}
