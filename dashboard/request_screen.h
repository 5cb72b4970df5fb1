#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>

class QTcpSocket;

// The listening socket of the office's page. Every request's head is looked
// at before Qt's HTTP server parses it: one that is too long, not HTTP/1.x,
// or carries a body (the page takes none) is answered 400 and the
// connection closed, where the parser would only fall silent and leave the
// browser waiting. A connection idle for IdleCloseMs is closed, so that idle
// sockets cannot pile up; the page's own requests simply open a new one.
class RequestScreen : public QTcpServer
{
    Q_OBJECT
public:
    static constexpr int MaxHeadBytes = 8192;
    static constexpr int IdleCloseMs = 60000;

    using QTcpServer::QTcpServer;

    // Whether a complete request head (request line and header lines,
    // without the blank line that ends it) is one the page answers.
    static bool acceptableHead(const QByteArray &head);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void screen(QTcpSocket *socket);
    void refuse(QTcpSocket *socket);

    // The start of each connection's request head that has arrived so far.
    QHash<QTcpSocket *, QByteArray> m_heads;
};
