/*
 * Runs a private Firebird server for a test and the client programs that work with it. The
 * constructor lays out a temporary folder, picks a port, writes firebird.conf, sets up the
 * security database through isql and then calls start(). A missing binary, port or SYSDBA account
 * ends it early with the reason in m_error, so error() has to be asked before the server is used.
 * Port, folder and environment stay in members, which lets start() bring the same server back
 * after stop().
 */
#include "firebird_server.h"

#include "temp_station.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both paths belong to one installation: the private root borrows its message file, plugin list
// and intl files from InstalledRoot for the server binary.
const QString ServerBinary = QStringLiteral("/usr/sbin/firebird");
const QString InstalledRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

// Port and address are stored in network byte order, as the socket calls expect. Port 0 leaves the
// choice to the system when binding.
sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port the system just gave out and took back: free for the server.
int freeLoopbackPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // bind takes a port of the system's choice and getsockname then writes its number into
    // address; if either fails the result is 0, which the constructor treats as no port.
    const bool given = bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    close(probe);
    return given ? ntohs(address.sin_port) : 0;
}

// A completed TCP connection is proof enough that the server accepts clients; the probe closes
// without speaking Firebird's protocol.
bool listening(int port)
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const bool connected = ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

// Errors are merged into the returned text, which is how callers learn of a failure, as the exit
// code is not passed on.
QString runIsql(const QProcessEnvironment &environment, const QStringList &arguments, const QString &script)
{
    QProcess isql;
    isql.setProcessEnvironment(environment);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), arguments);
    // The line break keeps exit off the script's last line. In isql, exit commits open work, where
    // quit would roll it back.
    isql.write(script.toUtf8() + "\nexit;\n");
    isql.closeWriteChannel();
    isql.waitForFinished(60000);
    return QString::fromUtf8(isql.readAll());
}

} // namespace

FirebirdServer::FirebirdServer(const QString &moreConfiguration)
{
    if (!QFile::exists(ServerBinary)) {
        m_error = QStringLiteral("no Firebird server (sudo apt install firebird3.0-server)");
        return;
    }
    const QDir dir(m_dir.path());
    // The folder has three parts: root for configuration and borrowed files, lock for lock files,
    // data for the databases of the test.
    dir.mkpath(QStringLiteral("root/intl"));
    dir.mkpath(QStringLiteral("lock"));
    dir.mkpath(QStringLiteral("data"));
    for (const QString &name : {QStringLiteral("firebird.msg"), QStringLiteral("plugins.conf")})
        QFile::link(QDir(InstalledRoot).filePath(name), dir.filePath(QStringLiteral("root/") + name));
    for (const QString &name : QDir(InstalledRoot + QStringLiteral("/intl")).entryList(QDir::Files))
        QFile::copy(InstalledRoot + QStringLiteral("/intl/") + name, dir.filePath(QStringLiteral("root/intl/") + name));
    m_port = freeLoopbackPort();
    if (m_port == 0) {
        m_error = QStringLiteral("no free loopback port for the server");
        return;
    }
    const QString security = dir.filePath(QStringLiteral("security3.fdb"));
    QFile conf(dir.filePath(QStringLiteral("root/firebird.conf")));
    conf.open(QIODevice::WriteOnly);
    // The two strings are filled in by one arg call, so a percent sign with a digit in the path or
    // in moreConfiguration is not taken for a place marker.
    conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nServerMode = Super\n"
                              "SecurityDatabase = %2\n%3\n")
                   .arg(m_port)
                   .arg(security, moreConfiguration)
                   .toUtf8());
    // Closing flushes the text to the disk before isql and the server read it.
    conf.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // FIREBIRD makes isql and the server read the private root instead of the installed one, so
    // both find the same security database.
    environment.insert(QStringLiteral("FIREBIRD"), dir.filePath(QStringLiteral("root")));
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), dir.filePath(QStringLiteral("lock")));
    // The security database is made and given its SYSDBA password in
    // embedded mode, as Debian's own set-up does.
    runIsql(environment, {QStringLiteral("-q")}, QStringLiteral("create database '%1';").arg(security));
    const QString set =
        runIsql(environment, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), security},
                QStringLiteral("create or alter user SYSDBA password '%1';").arg(password()));
    // With -q a successful script prints nothing, so any remaining text is an error. It also shows
    // when the database was not created, since this run then cannot attach to it.
    if (!set.trimmed().isEmpty()) {
        m_error = QStringLiteral("security database not set up: ") + set;
        return;
    }
    m_environment = environment;
    start();
}

bool FirebirdServer::start()
{
    m_server.setProcessEnvironment(m_environment);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start(ServerBinary, {});
    if (!m_server.waitForStarted()) {
        m_error = QStringLiteral("server not started: ") + m_server.errorString();
        return false;
    }
    // A started process is not yet a listening one, so the port is tried up to 100 times with
    // pauses of 100 ms, about ten seconds in all.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (listening(m_port))
            return true;
        QThread::msleep(100);
    }
    m_error = QStringLiteral("server not listening on port %1: ").arg(m_port) + QString::fromUtf8(m_server.readAll());
    return false;
}

void FirebirdServer::stop()
{
    // The server ignores SIGTERM while it has attachments.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        // Waiting for the end of the process lets a following start() use the same port and files
        // again.
        m_server.waitForFinished(10000);
    }
}

// The body runs before the members are destroyed, so the server is stopped before m_dir removes
// the folder it works in.
FirebirdServer::~FirebirdServer()
{
    // Nothing of it is kept after the test.
    stop();
}

QString FirebirdServer::address(const QString &fileName) const
{
    return QStringLiteral("127.0.0.1/%1:%2")
        .arg(m_port)
        .arg(QDir(m_dir.path()).filePath(QStringLiteral("data/") + fileName));
}

QString FirebirdServer::isql(const QString &address, const QString &script) const
{
    // Starts from the system environment, not m_environment, so this isql runs as an ordinary
    // client and reaches the server through the address.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    environment.insert(QStringLiteral("ISC_PASSWORD"), password());
    return runIsql(environment, {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), address}, script);
}

QString FirebirdServer::createUser(const QString &address, const QString &name, const QString &password,
                                   const QString &role) const
{
    // Runs as SYSDBA through isql(); the trimmed output is empty when isql had nothing to report.
    return isql(address,
                QStringLiteral("create user %1 password '%2';\ngrant %3 to %1;\ncommit;").arg(name, password, role))
        .trimmed();
}

QString FirebirdServer::initStation(const QString &folder, const QString &address,
                                    const QStringList &moreArguments) const
{
    QProcess init;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_PASSWORD"), password());
    init.setProcessEnvironment(environment);
    init.setProcessChannelMode(QProcess::MergedChannels);
    init.start(builtExecutable(QStringLiteral("Varmet")),
               QStringList{QStringLiteral("--init-db"), folder, QStringLiteral("--database"), address} + moreArguments);
    init.waitForFinished(60000);
    // Output of a successful run is dropped, so a non-empty result means failure.
    return init.exitCode() == 0 ? QString() : QString::fromUtf8(init.readAll());
}
