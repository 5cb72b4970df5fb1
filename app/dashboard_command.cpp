/*
 * Runs the dashboard as a service, from checking its arguments to the event loop. The listen
 * address, the start folder's database and the idle setting are checked in turn, and a bad one
 * ends the command before the server exists. The source is then built from the location and login,
 * and the server from the source, the messages and the page access. These are locals of
 * runDashboardCommand and live until its event loop ends.
 */
#include "app/dashboard_command.h"

#include "app/command_line.h"
#include "core/operator_messages.h"
#include "core/start_folder.h"
#include "core/station_error.h"
#include "core/termination_signals.h"
#include "dashboard/dashboard_server.h"
#include "dashboard/dashboard_source.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Without an operator at the page, what would be a message box is a line of
// the service's log.
class PrintedMessages : public OperatorMessages
{
public:
    explicit PrintedMessages(QTextStream &err) : m_err(err) {}
    void showError(const QString &text) override { m_err << "Varmet dashboard: " << text << Qt::endl; }
    void showMessage(const QString &text) override { showError(text); }

private:
    // Held by reference, so the stream must outlive this object.
    QTextStream &m_err;
};

} // namespace

bool parseListenAddress(const QString &text, QString &host, quint16 &port)
{
    host = QStringLiteral("127.0.0.1");
    port = 8080;
    // An empty text keeps the two defaults set above.
    if (text.isEmpty())
        return true;
    // The last colon parts address and port, because an IPv6 address has colons of its own:
    // "[::1]:8080" gives "[::1]" and "8080", and the brackets then come off. With no colon the
    // whole text is the port.
    const qsizetype colon = text.lastIndexOf(u':');
    QString portText = text;
    if (colon >= 0) {
        host = text.left(colon);
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        portText = text.mid(colon + 1);
    }
    bool ok = false;
    const uint number = portText.toUInt(&ok);
    // Port 0 and anything above 65535 are refused, and so is a host name, as QHostAddress parses
    // only numeric addresses. On failure host may already be changed.
    if (!ok || number == 0 || number > 65535 || QHostAddress(host).isNull())
        return false;
    port = quint16(number);
    return true;
}

int runDashboardCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QString host;
    quint16 port = 0;
    const bool listenGiven = arguments.contains(QStringLiteral("--listen"));
    const QString listen = optionValue(arguments, QStringLiteral("--listen"));
    // parseListenAddress takes an empty text for the defaults, so a --listen without a value has
    // to be caught here.
    if ((listenGiven && listen.isEmpty()) || !parseListenAddress(listen, host, port)) {
        err << "usage: Varmet --dashboard [--listen ADDRESS:PORT] [--dir STARTDIR]" << Qt::endl;
        return 2;
    }
    // Before the database engine starts its threads, which would swallow the
    // request to end (systemd's stop, Ctrl+C).
    TerminationSignals::blockInEveryThread();
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &termination,
                     [] { QCoreApplication::quit(); });
    const StartFolder folder(startDirOf(arguments));
    DatabaseLocation location;
    try {
        location = folder.database();
    } catch (const StationError &error) {
        err << error.message() << Qt::endl;
        return 2;
    }
    // An empty optional means the setting was refused, and the command ends rather than run with
    // another limit.
    const std::optional<int> idleMinutes = idleMinutesSetting(qEnvironmentVariable("VARMET_DASHBOARD_IDLE_MINUTES"));
    if (!idleMinutes) {
        err << "Varmet dashboard: VARMET_DASHBOARD_IDLE_MINUTES must be a whole number of minutes from 1 to "
            << MostIdleMinutes << Qt::endl;
        return 2;
    }
    const DatabaseLogin login = folder.databaseLogin();
    DashboardSource source(location, login.password, login.user, *idleMinutes);
    PrintedMessages messages(err);
    // From the unit's EnvironmentFile: never on the command line, where
    // anyone on the machine would read the token.
    PageAccess access;
    // Runs of spaces and commas count as one separator, so "a, b" gives two names and an unset
    // variable gives none.
    access.hostNames = qEnvironmentVariable("VARMET_DASHBOARD_HOST_NAMES")
                           .split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    access.token = qgetenv("VARMET_DASHBOARD_TOKEN").trimmed();
    // The copy in access is enough from here on; processes started later do not inherit the token.
    qunsetenv("VARMET_DASHBOARD_TOKEN");
    DashboardServer server(
        source, messages, [] { return QDate::currentDate(); }, access);
    QObject::connect(&server, &DashboardServer::databaseStateChanged, &server, [&err](const QString &reason) {
        if (reason.isEmpty())
            err << "Varmet dashboard: the database can be read again" << Qt::endl;
        else
            err << "Varmet dashboard: the database cannot be read: " << reason << Qt::endl;
    });
    if (server.listen(QHostAddress(host), port) == 0) {
        err << "Varmet dashboard: cannot listen on " << host << ':' << port << Qt::endl;
        return 1;
    }
    // A URL needs brackets around an IPv6 address, which parsing took off: "::1" is shown as
    // "[::1]".
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    out << "Varmet dashboard: http://" << shownHost << ':' << port << '/' << Qt::endl;
    return QCoreApplication::exec();
}
