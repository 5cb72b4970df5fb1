#pragma once

#include <QtGlobal>

// One waiting connection taken from a listening socket. Qt's QTcpServer
// takes a full descriptor table for a passing shortage and tries again at
// once, without end; the page takes its connections itself to rest instead.
struct AcceptedConnection
{
    enum class Outcome
    {
        Taken,     // descriptor is the connection's
        NoneWaits, // nothing left to take now
        Gone,      // the client left before it was taken: take the next
        Shortage,  // out of descriptors or memory: rest before the next try
    };
    Outcome outcome = Outcome::NoneWaits;
    qintptr descriptor = -1;
};

AcceptedConnection acceptConnection(qintptr listening);
