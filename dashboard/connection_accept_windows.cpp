/*
 * Takes one connection from a listening Winsock socket and sorts the error into the caller's next
 * step.
 */
#include "dashboard/connection_accept.h"

#include <winsock2.h>

AcceptedConnection acceptConnection(qintptr listening)
{
    using Outcome = AcceptedConnection::Outcome;
    const SOCKET descriptor = ::accept(SOCKET(listening), nullptr, nullptr);
    if (descriptor != INVALID_SOCKET)
        return {Outcome::Taken, qintptr(descriptor)};
    switch (WSAGetLastError()) {
    case WSAEWOULDBLOCK:
        return {Outcome::NoneWaits, -1};
    case WSAECONNRESET:
    case WSAEINTR:
        return {Outcome::Gone, -1};
    // Each error not named above counts as a shortage, so the caller rests.
    default:
        return {Outcome::Shortage, -1};
    }
}
