#pragma once

#include <QStringList>

class QTextStream;

// Varmet --dashboard [--listen ADDRESS:PORT] [--dir START]: serves the
// office's page for the database the start folder names, until ended.
// Never takes the station's lock: it only reads, beside a running station.
// The environment names what the installer set: VARMET_DASHBOARD_HOST_NAMES
// (the page's names in the office's DNS, separated by spaces or commas) and
// VARMET_DASHBOARD_TOKEN (asked of every client beyond loopback).
// Returns the exit code: 2 for arguments it cannot use, 1 when the address
// cannot be taken.
int runDashboardCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);

// The address and port of --listen: "127.0.0.1:8080" when not given, a
// bare port on 127.0.0.1, "[::1]:8080" for IPv6. False when it is neither.
bool parseListenAddress(const QString &text, QString &host, quint16 &port);
