#pragma once

#include "dashboard/page_access.h"
#include "dashboard/page_headers.h"

#include <QByteArray>
#include <QHostAddress>

struct RequestHead;

// What the page does with a well-formed request before its routes see it:
// nothing (status 0), or this whole answer, after which the connection is
// closed.
struct GateAnswer
{
    int status = 0;
    QByteArray answer;
};

// The connection a request came over: who sent it, and the address and
// port it reached.
struct ConnectionEnds
{
    QHostAddress peer;
    QHostAddress local;
    quint16 port = 0;
};

// Refuses a request whose Host names anything but this page (421; 400 when
// it is missing, empty or given twice), and one from beyond loopback without
// the installer's token when one is set (401). A valid token in the address
// sets the page's cookie and leads on to the same address without it (303).
GateAnswer passGate(const RequestHead &head, const PageAccess &access, const ConnectionEnds &ends);

// Whether a equals b, taking as long whatever they hold.
bool sameSecret(const QByteArray &a, const QByteArray &b);
