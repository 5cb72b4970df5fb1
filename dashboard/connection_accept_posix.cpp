/*
 * Takes one connection from a listening POSIX socket and sorts errno into the caller's next step.
 */
#include "dashboard/connection_accept.h"

#include <cerrno>
#include <sys/socket.h>

AcceptedConnection acceptConnection(qintptr listening)
{
    using Outcome = AcceptedConnection::Outcome;
    // Both flags are set by the accept itself, leaving no moment when an exec could inherit the
    // descriptor.
    const int descriptor = ::accept4(int(listening), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (descriptor >= 0)
        return {Outcome::Taken, descriptor};
    switch (errno) {
    case EAGAIN:
#if EAGAIN != EWOULDBLOCK
    case EWOULDBLOCK:
#endif
        return {Outcome::NoneWaits, -1};
    case ECONNABORTED:
    case EINTR:
    case EPROTO:
        return {Outcome::Gone, -1};
    default:
        return {Outcome::Shortage, -1};
    }
}
