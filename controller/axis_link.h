#pragma once

#include <QObject>
#include <QString>

// The line to the axis controller: the real serial port, a pseudo-terminal
// and the tests' recording double all plug in here.
class AxisLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the configured port (again, after a loss); throws StationError
    // with the operator's message when the port cannot be opened.
    virtual void open() = 0;

    virtual bool isOpen() const = 0;

    // Writes the text synchronously, one byte per character (its low eight
    // bits), no terminator. Throws StationError with the port's not-open error
    // when the port is closed.
    virtual void write(const QString &text) = 0;

    // While the status poll runs, its every tick takes in what has arrived
    // (takeArrived) before it looks at the last report, so the link need not
    // wake the station for each answer in between: an idle station then
    // wakes once per poll instead of twice. When the poll stops, and on a
    // link that always hands packets on at once, every packet is handed on
    // as it arrives.
    virtual void setTakenByPoll(bool /*taken*/) {}
    // Hands on, in order, every complete packet that has arrived and not been
    // handed on yet.
    virtual void takeArrived() {}

signals:
    // One complete packet, without its "<" and ">", on the user-interface thread.
    void packetReceived(const QString &packet);

    // The device went away while open (adapter pulled, peer closed). The link
    // has closed itself; this comes once per loss with the operator's message:
    // what failed, then the port's error text.
    void linkLost(const QString &reason);
};

// The error a write on a closed port raises.
inline QString portNotOpenText()
{
    return QStringLiteral("Порт контроллера оси не открыт, команда не отправлена. Дождитесь \"Связь есть\" и "
                          "повторите действие.");
}
