#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>

#include <functional>

// Who may read the office's page, as the installer sets it up.
struct PageAccess
{
    // Names the page is opened by besides localhost and the addresses it is
    // reached at (the station's name in the office's DNS). A request naming
    // anything else is refused: a web page that rebinds its own name to this
    // machine cannot read the page through it.
    QStringList hostNames;
    // When not empty, a request from beyond tokenFree carries it: as
    // "Authorization: Bearer", as the cookie the page sets, or once in the
    // address as ?token=.
    QByteArray token;
    std::function<bool(const QHostAddress &peer)> tokenFree = [](const QHostAddress &peer) {
        return peer.isLoopback();
    };
};

// How many connections the page holds and how long each may take: well
// below the service's descriptor limit (LimitNOFILE in its unit), so that
// slow or excess clients cannot take the page from anyone else.
struct ConnectionLimits
{
    int total = 128;
    int perAddress = 16;
    // From a connection's start, or the end of its last answer, to the end
    // of the next request's head; however slowly its bytes come.
    int headMs = 10000;
    // From a request's head to the last byte of its answer leaving.
    int answerMs = 60000;
    // How long accepting rests when the process is out of descriptors.
    int acceptRetryMs = 500;
};
