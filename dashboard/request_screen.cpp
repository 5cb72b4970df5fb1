/*
 * Stands between the listening port and Qt's HTTP server and checks request heads while their
 * bytes are still unread. A new connection gets an idle timer and an entry in m_heads, and is then
 * queued for the server. At each arrival the bytes are peeked, not read, and added to that entry;
 * once a blank line ends the head it is tested and dropped, and the bytes after it begin the next
 * one. A refused connection loses its entry, which is how later arrivals know to leave it alone.
 */
#include "dashboard/request_screen.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QByteArray headEnd = QByteArrayLiteral("\r\n\r\n");

} // namespace

bool RequestScreen::acceptableHead(const QByteArray &head)
{
    static const QRegularExpression requestLine(QStringLiteral("^[A-Z]{1,16} /[!-~]* HTTP/1\\.[01]$"));
    static const QRegularExpression headerLine(
        QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+:[\\t -~\\x{80}-\\x{ff}]*$"));
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (!line.endsWith('\r') && i + 1 < lines.size())
            return false;
        line.chop(line.endsWith('\r') ? 1 : 0);
        // Latin-1 turns each byte into one character, so the pattern's range from 80 to ff can
        // match raw bytes.
        const QString text = QString::fromLatin1(line);
        if (!(i == 0 ? requestLine : headerLine).match(text).hasMatch())
            return false;
        if (i == 0)
            continue;
        // The pattern has already required a colon, so indexOf() cannot return -1 here.
        const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
        const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
        // The page reads and takes nothing: a request with a body is not one of its own.
        if (name == "transfer-encoding" || (name == "content-length" && value != "0"))
            return false;
    }
    return true;
}

void RequestScreen::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(IdleCloseMs);
    connect(idle, &QTimer::timeout, socket, &QTcpSocket::disconnectFromHost);
    idle->start();
    m_heads.insert(socket, {});
    // Connected before the HTTP server takes the socket, so this runs first
    // at every arrival, and sees exactly the bytes the server has not read.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, idle] {
        idle->start();
        screen(socket);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_heads.remove(socket);
        socket->deleteLater();
    });
    addPendingConnection(socket);
    emit newConnection();
}

void RequestScreen::screen(QTcpSocket *socket)
{
    if (!m_heads.contains(socket))
        return; // refused already
    QByteArray &head = m_heads[socket];
    head += socket->peek(socket->bytesAvailable());
    for (qsizetype end = head.indexOf(headEnd); end >= 0; end = head.indexOf(headEnd)) {
        if (end > MaxHeadBytes || !acceptableHead(head.left(end))) {
            // head refers into m_heads and refuse() removes that entry, so nothing may touch head
            // after a refusal.
            refuse(socket);
            return;
        }
        head.remove(0, end + headEnd.size());
    }
    if (head.size() > MaxHeadBytes)
        refuse(socket);
}

void RequestScreen::refuse(QTcpSocket *socket)
{
    // Content-Length counts bytes, and a Cyrillic letter takes two in UTF-8, so the size comes
    // from the encoded text.
    const QByteArray text = QByteArrayLiteral("Неверный запрос\n");
    socket->write(QByteArrayLiteral("HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
                                    "Connection: close\r\nContent-Length: ") +
                  QByteArray::number(text.size()) + "\r\n\r\n" + text);
    // Read away what came, so the HTTP server behind finds nothing to parse.
    socket->readAll();
    m_heads.remove(socket);
    // disconnectFromHost() lets the written answer go out before it closes.
    socket->disconnectFromHost();
}
