#pragma once

#include "core/database_location.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A Firebird server of the test's own (Debian's firebird3.0-server binary,
// never the system service) on a free loopback port, with its own
// configuration, lock folder and security database holding one SYSDBA
// password. Killed and removed with the object.
class FirebirdServer
{
public:
    // moreConfiguration: firebird.conf lines of a server set up otherwise
    // than Firebird's defaults ("WireCrypt = Disabled").
    explicit FirebirdServer(const QString &moreConfiguration = {});
    ~FirebirdServer();

    // Empty when the server is listening; otherwise why not.
    QString error() const { return m_error; }
    QString password() const { return QStringLiteral("line-7-secret"); }
    DatabaseLogin login() const { return {QStringLiteral("SYSDBA"), password()}; }
    int port() const { return m_port; }
    // host/port:path of a database file in the server's data folder.
    QString address(const QString &fileName) const;

    // Makes a start folder whose database is on this server, as an installer
    // does (Varmet --init-db FOLDER --database ADDRESS, the password from
    // ISC_PASSWORD); empty when it worked, otherwise what the command printed.
    QString initStation(const QString &folder, const QString &address, const QStringList &moreArguments = {}) const;

    // Runs a script through isql-fb against a database on this server, as the
    // office would; returns what isql printed.
    QString isql(const QString &address, const QString &script) const;
    // A user of the server, as an installer makes one for a station or the
    // office, granted role in the database at address; empty when it worked.
    QString createUser(const QString &address, const QString &name, const QString &password, const QString &role) const;

    // The server process killed, as a power cut or an administrator would
    // end it: every attachment breaks at once. The data stays.
    void stop();
    // The server started again on the same port with the same data; false
    // (and error() says why) when it does not listen again.
    bool start();

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    QProcess m_server;
    int m_port = 0;
    QString m_error;
};
