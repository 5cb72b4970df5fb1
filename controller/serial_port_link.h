#pragma once

#include "controller/axis_link.h"
#include "controller/packet_splitter.h"

#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>

// The axis controller's serial line: 115200 baud 8N1, no flow control, DTR
// and RTS held inactive. Received bytes go through the packet splitter and
// every packet is handed on, one at a time, on the user-interface thread.
// While the poll takes the packets,
// the port's watch on the line is off and the poll's ticks read the device
// themselves.
class SerialPortLink : public AxisLink
{
    Q_OBJECT
public:
    explicit SerialPortLink(QObject *parent = nullptr);

    void setPortName(const QString &name);
    QString portName() const { return m_portName; }

    // Opens the port; throws StationError saying so, with the port's error
    // text or with what is wrong with the path.
    void open() override;
    void close();

    bool isOpen() const override;
    void write(const QString &text) override;
    void setTakenByPoll(bool taken) override;
    void takeArrived() override;

private:
    // Hands on what has arrived, one packet at a time.
    void deliverArrived();
    // What the port's own buffer holds, and, while its watch is off, what
    // the device holds besides.
    QByteArray arrivedBytes();
    // The port's watch on the line is on unless the poll takes the packets.
    void applyArrivalWatch();
    // Read errors come with noise on the line as well as with a lost device:
    // only a device that is really gone closes the link.
    void onError(QSerialPort::SerialPortError error);
    // The device has gone: the link counts as closed from now on and says so
    // once the event loop runs.
    void noteLoss(const QString &systemText);

    QString m_portName; // as set: QSerialPort shortens "/dev/ttyUSB0" to "ttyUSB0"
    QSerialPort m_port;
    PacketSplitter m_splitter;
    QPointer<QSocketNotifier> m_arrivalWatch; // the port's own, while open
    bool m_takenByPoll = false;
    bool m_lost = false;
    QString m_lossReason; // what the operator is told of the loss
};
