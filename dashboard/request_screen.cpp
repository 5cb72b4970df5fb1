/*
 * Accepts the page's connections, counts them and checks each request head before the HTTP server
 * reads it. acceptWaiting hands descriptors to take, which registers the socket and wires its
 * signals: arriving bytes go to screen, a drained write buffer to answered, a disconnect to
 * forget. m_connections and m_perAddress change together in take and forget, and updateAccepting
 * derives from them whether to listen for more. A single timer per connection serves in turn as
 * the limit for the head and for the answer.
 */
#include "dashboard/request_screen.h"

#include "dashboard/connection_accept.h"
#include "dashboard/page_gate.h"
#include "dashboard/page_headers.h"
#include "dashboard/request_head.h"

#include <QSocketNotifier>
#include <QTcpSocket>

namespace {

const QByteArray headEnd = QByteArrayLiteral("\r\n\r\n");

// Taken in turns with the page's other work when many wait at once.
constexpr int AcceptsPerTurn = 32;

// One client on IPv4 is one address whichever way the socket shows it.
QHostAddress clientAddress(const QHostAddress &peer)
{
    // An IPv6 peer of the form ::ffff:a.b.c.d becomes plain a.b.c.d, so both forms share one count
    // in m_perAddress.
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4) : peer;
}

} // namespace

// The limits are copied, but access is kept by reference and must outlive this object.
RequestScreen::RequestScreen(const PageAccess &access, const ConnectionLimits &limits, QObject *parent)
    : QTcpServer(parent), m_access(access), m_limits(limits)
{
    m_rest.setSingleShot(true);
    m_rest.setInterval(m_limits.acceptRetryMs);
    connect(&m_rest, &QTimer::timeout, this, &RequestScreen::updateAccepting);
}

RequestScreen::~RequestScreen()
{
    // Before QTcpServer closes the socket it watches.
    delete m_waiting;
}

bool RequestScreen::open(const QHostAddress &address, quint16 port)
{
    if (!listen(address, port))
        return false;
    // QTcpServer's own accepting must be paused before our notifier watches the same descriptor,
    // or both would take connections from it.
    pauseAccepting();
    m_waiting = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(m_waiting, &QSocketNotifier::activated, this, &RequestScreen::acceptWaiting);
    return true;
}

void RequestScreen::acceptWaiting()
{
    using Outcome = AcceptedConnection::Outcome;
    for (int turn = 0; turn < AcceptsPerTurn && connectionCount() < m_limits.total; ++turn) {
        const AcceptedConnection accepted = acceptConnection(socketDescriptor());
        if (accepted.outcome == Outcome::NoneWaits)
            break;
        // The running timer makes updateAccepting below switch the notifier off; accepting resumes
        // when the timer ends or a connection is forgotten.
        if (accepted.outcome == Outcome::Shortage) {
            m_rest.start();
            break;
        }
        if (accepted.outcome == Outcome::Taken)
            take(accepted.descriptor);
    }
    updateAccepting();
}

QTcpSocket *RequestScreen::nextPendingConnection()
{
    QTcpSocket *socket = QTcpServer::nextPendingConnection();
    // QTcpServer starts accepting again here; the page accepts by itself.
    pauseAccepting();
    return socket;
}

void RequestScreen::incomingConnection(qintptr descriptor)
{
    take(descriptor);
}

void RequestScreen::updateAccepting()
{
    if (!m_waiting)
        return;
    const bool accepting = !m_rest.isActive() && connectionCount() < m_limits.total;
    // Returning when nothing changes also ends the cycle with acceptWaiting, which calls this
    // function and would otherwise be queued again after every round.
    if (accepting == m_waiting->isEnabled())
        return;
    m_waiting->setEnabled(accepting);
    // A notifier enabled again does not report connections that were
    // already waiting: look at once.
    if (accepting)
        QMetaObject::invokeMethod(this, &RequestScreen::acceptWaiting, Qt::QueuedConnection);
}

void RequestScreen::take(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QHostAddress peer = clientAddress(socket->peerAddress());
    // value() adds no entry for an unknown address. The socket is turned away before it is counted
    // or its signals are connected, so forget never runs for it and the count stays right. With a
    // limit of 4, the fifth is closed.
    if (m_perAddress.value(peer) >= m_limits.perAddress) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++m_perAddress[peer];
    // The timer is the socket's child and goes with it. Its abort leads through disconnected to
    // forget, like any other close.
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
    deadline->start(m_limits.headMs);
    m_connections.insert(socket, {peer, {}, deadline, false, false});
    // Connected before the HTTP server takes the socket, so this runs first
    // at every arrival, and sees exactly the bytes the server has not read.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { screen(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
        if (socket->bytesToWrite() == 0)
            answered(socket);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    // Since accepting bypasses QTcpServer, its queue must be filled and its signal emitted by hand
    // for the HTTP server to learn of the socket.
    addPendingConnection(socket);
    emit newConnection();
}

void RequestScreen::screen(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end() || found->closeAfterAnswer)
        return; // refused, or its last request is being answered
    Connection &connection = *found;
    // peek leaves the bytes in the socket for the HTTP server; only this copy is consumed below.
    connection.head += socket->peek(socket->bytesAvailable());
    // One arrival may hold several heads, or only part of one; what is left over waits in
    // connection.head for more bytes.
    for (qsizetype end = connection.head.indexOf(headEnd); end >= 0; end = connection.head.indexOf(headEnd)) {
        const std::optional<RequestHead> head = parseRequestHead(connection.head.left(end));
        if (!head) {
            refuse(socket, refusalAnswer(400, "Bad Request", u"Неверный запрос\n"_qs.toUtf8()));
            return;
        }
        const GateAnswer gate =
            passGate(*head, m_access, {connection.peer, socket->localAddress(), socket->localPort()});
        if (gate.status != 0) {
            refuse(socket, gate.answer);
            return;
        }
        // Drops the head and its blank line: "GET / HTTP/1.1", CR LF, "Host: a" is 23 bytes long,
        // so 27 go.
        connection.head.remove(0, end + headEnd.size());
        connection.answering = true;
        connection.deadline->start(m_limits.answerMs);
        if (head->closeAsked()) {
            connection.closeAfterAnswer = true;
            return;
        }
    }
    // An unfinished head is refused as soon as it passes the limit, without waiting for its end.
    if (connection.head.size() > MaxHeadBytes)
        refuse(socket, refusalAnswer(400, "Bad Request", u"Неверный запрос\n"_qs.toUtf8()));
}

void RequestScreen::answered(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    // Ignores writes that finish while no request is pending, so they cannot restart the timer.
    if (found == m_connections.end() || !found->answering)
        return;
    if (found->closeAfterAnswer) {
        socket->disconnectFromHost();
        return;
    }
    found->answering = false;
    found->deadline->start(m_limits.headMs);
}

// The flags are set before disconnectFromHost, which sends pending bytes first and may lead to
// forget erasing the entry. Neither this function nor its caller may touch the Connection
// afterwards. The timer ends a close that the client holds up.
void RequestScreen::refuse(QTcpSocket *socket, const QByteArray &answer)
{
    socket->write(answer);
    // Read away what came, so the HTTP server behind finds nothing to parse.
    socket->readAll();
    Connection &connection = m_connections[socket];
    connection.closeAfterAnswer = true;
    connection.answering = true;
    connection.deadline->start(m_limits.answerMs);
    socket->disconnectFromHost();
}

void RequestScreen::forget(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found != m_connections.end()) {
        // Addresses without connections are removed, so the table does not grow with every client
        // ever seen.
        if (--m_perAddress[found->peer] <= 0)
            m_perAddress.remove(found->peer);
        m_connections.erase(found);
        // A descriptor came free: no need to rest any longer.
        m_rest.stop();
        updateAccepting();
    }
    // Deferred because this runs inside a signal of the socket itself.
    socket->deleteLater();
}
