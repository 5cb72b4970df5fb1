#pragma once

#include "dashboard/page_access.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

class QSocketNotifier;
class QTcpSocket;

// The listening socket of the office's page and the keeper of its
// connections, ahead of Qt's HTTP server:
// - It holds at most limits.total connections (accepting rests while it
//   does, and while the process is out of descriptors) and limits.perAddress
//   from one address (one more is closed at once).
// - Each request's head must have come within limits.headMs of the
//   connection's start or its last answer, and its answer must have left
//   within limits.answerMs; otherwise the connection is closed.
// - Every head is looked at before the HTTP server parses it: one that is
//   too long, malformed, not HTTP/1.x or carries a body is answered 400,
//   where the parser would only fall silent and leave the browser waiting;
//   one the gate refuses (page_gate.h) gets the gate's answer. Either way
//   the connection is then closed.
// - A connection whose client asked it closed is closed after the answer.
class RequestScreen : public QTcpServer
{
    Q_OBJECT
public:
    RequestScreen(const PageAccess &access, const ConnectionLimits &limits, QObject *parent = nullptr);
    ~RequestScreen() override;

    // Listens on address:port and takes the accepting over from QTcpServer.
    bool open(const QHostAddress &address, quint16 port);

    int connectionCount() const { return int(m_connections.size()); }

    QTcpSocket *nextPendingConnection() override;

protected:
    // Only were QTcpServer to accept after all: kept as the page's own.
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection
    {
        QHostAddress peer;
        // The start of the request head that has arrived so far.
        QByteArray head;
        QTimer *deadline = nullptr;
        bool answering = false;
        bool closeAfterAnswer = false;
    };

    void acceptWaiting();
    void take(qintptr descriptor);
    void screen(QTcpSocket *socket);
    void answered(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, const QByteArray &answer);
    void forget(QTcpSocket *socket);
    void updateAccepting();

    const PageAccess &m_access;
    const ConnectionLimits m_limits;
    QSocketNotifier *m_waiting = nullptr;
    // Runs while accepting rests after a shortage of descriptors.
    QTimer m_rest;
    QHash<QTcpSocket *, Connection> m_connections;
    QHash<QHostAddress, int> m_perAddress;
};
