/*
 * Serves a small read-only site: the constructor sets up the routes, and listen() attaches them to
 * a listening socket. The page's files come from compiled-in resources, while the data and the CSV
 * share one path: guarded() around it, askedSpan() for the dates, a read of the source, and
 * noteDatabaseState() before the answer is chosen. A bad date gives 400, an unreadable database
 * 503 and an unexpected failure 500.
 */
#include "dashboard/dashboard_server.h"

#include "core/handler_guard.h"
#include "dashboard/dashboard_json.h"
#include "dashboard/dashboard_source.h"
#include "dashboard/request_screen.h"
#include "database/shift_report.h"

#include <QFile>
#include <QTcpServer>
#include <QUrlQuery>

// The page's files are compiled into this static library, whose resources
// are registered only when asked for by name (outside any namespace).
static void registerPageFiles()
{
    Q_INIT_RESOURCE(page);
}

namespace {

using Status = QHttpServerResponse::StatusCode;

QHttpServerResponse pageFile(const QString &name, const QByteArray &mimeType)
{
    QFile file(QStringLiteral(":/dashboard/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QHttpServerResponse(Status::NotFound);
    return QHttpServerResponse(mimeType, file.readAll());
}

QHttpServerResponse json(const QByteArray &body, Status status = Status::Ok)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), body, status);
}

} // namespace

AskedSpan askedSpan(const QUrlQuery &query, const QDate &today)
{
    // Both ends start as today, so a request that gives only a past from covers that day up to
    // today.
    AskedSpan span{today, today, {}};
    // Each parameter is paired with the field it fills. from is handled first, so when both dates
    // are bad the message is about from.
    for (auto [name, day] :
         {std::pair{QStringLiteral("from"), &span.from}, std::pair{QStringLiteral("to"), &span.to}}) {
        const QString text = query.queryItemValue(name, QUrl::FullyDecoded);
        // A missing parameter and an empty one look the same here, and both keep today.
        if (text.isEmpty())
            continue;
        const std::optional<QDate> parsed = parseReportDate(text);
        if (!parsed) {
            span.problem = reportDateError(text);
            // The span may be half filled at this point, so callers must test problem before using
            // the dates.
            return span;
        }
        *day = *parsed;
    }
    // Reversed ends are swapped: from the 9th to the 3rd is read as the 3rd to the 9th. The same
    // step orders a lone from later than today or a lone to before it.
    if (span.to < span.from)
        std::swap(span.from, span.to);
    return span;
}

DashboardServer::DashboardServer(DashboardSource &source, OperatorMessages &messages, std::function<QDate()> today,
                                 QObject *parent)
    : QObject(parent), m_source(source), m_messages(messages), m_today(std::move(today))
{
    // Has to run before a page is requested, or pageFile() would not find its resources and would
    // answer 404.
    registerPageFiles();
    using Method = QHttpServerRequest::Method;
    m_http.route(QStringLiteral("/"), Method::Get,
                 [] { return pageFile(QStringLiteral("index.html"), QByteArrayLiteral("text/html; charset=utf-8")); });
    m_http.route(QStringLiteral("/dashboard.js"), Method::Get, [] {
        return pageFile(QStringLiteral("dashboard.js"), QByteArrayLiteral("text/javascript; charset=utf-8"));
    });
    m_http.route(QStringLiteral("/dashboard.css"), Method::Get, [] {
        return pageFile(QStringLiteral("dashboard.css"), QByteArrayLiteral("text/css; charset=utf-8"));
    });
    m_http.route(QStringLiteral("/data"), Method::Get,
                 [this](const QHttpServerRequest &request) { return guarded([&] { return data(request); }); });
    m_http.route(QStringLiteral("/orders.csv"), Method::Get,
                 [this](const QHttpServerRequest &request) { return guarded([&] { return orders(request); }); });
    m_http.setMissingHandler([](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        // The routes accept GET only, so another method lands here even on a known path and gets
        // 405; a GET that lands here matched no path.
        const bool get = request.method() == QHttpServerRequest::Method::Get;
        responder.write(get ? QByteArrayLiteral("Нет такой страницы\n") : QByteArrayLiteral("Только чтение\n"),
                        QByteArrayLiteral("text/plain; charset=utf-8"),
                        get ? Status::NotFound : Status::MethodNotAllowed);
    });
    // Nothing on the page comes from elsewhere, and nothing of it may run
    // inside another site's frame.
    m_http.afterRequest([](QHttpServerResponse &&response) {
        response.addHeader(QByteArrayLiteral("Content-Security-Policy"),
                           QByteArrayLiteral("default-src 'self'; img-src 'self' data:; frame-ancestors 'none'"));
        // nosniff holds the browser to the declared content type, and no-store below keeps it from
        // showing old figures out of its cache.
        response.addHeader(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
        response.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
        return std::move(response);
    });
}

quint16 DashboardServer::listen(const QHostAddress &address, quint16 port)
{
    auto *tcp = new RequestScreen(this);
    if (!tcp->listen(address, port)) {
        // The socket was not handed to the HTTP server, so it is deleted now; otherwise failed
        // attempts would pile up as children until this object ends.
        delete tcp;
        return 0;
    }
    m_http.bind(tcp);
    // Asked of the socket, because with port 0 the system has chosen the number.
    return tcp->serverPort();
}

QHttpServerResponse DashboardServer::guarded(const std::function<QHttpServerResponse()> &answer)
{
    // Stays empty when answer() throws and runGuarded() handles the error, and that emptiness is
    // what selects the 500 below.
    std::optional<QHttpServerResponse> response;
    runGuarded(m_messages, [&] { response.emplace(answer()); });
    return response ? std::move(*response) : QHttpServerResponse(Status::InternalServerError);
}

QHttpServerResponse DashboardServer::data(const QHttpServerRequest &request)
{
    // Today is asked for at each request, so a page left open past midnight moves on to the new
    // day.
    const AskedSpan span = askedSpan(request.query(), m_today());
    if (!span.problem.isEmpty())
        return json(dashboardErrorJson(span.problem), Status::BadRequest);
    const DashboardSource::Answer answer = m_source.read(span.from, span.to);
    // Comes before the failure check so that both outcomes are noted: a refresh that works is what
    // reports the recovery.
    noteDatabaseState(m_source.lastReason());
    if (!answer.view)
        return json(dashboardErrorJson(answer.failure), Status::ServiceUnavailable);
    return json(dashboardJson(*answer.view, answer.queries));
}

QHttpServerResponse DashboardServer::orders(const QHttpServerRequest &request)
{
    // The same steps as data(), but problems go out as plain text instead of JSON.
    const AskedSpan span = askedSpan(request.query(), m_today());
    if (!span.problem.isEmpty())
        return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"), span.problem.toUtf8(),
                                   Status::BadRequest);
    const DashboardSource::Answer answer = m_source.read(span.from, span.to);
    noteDatabaseState(m_source.lastReason());
    if (!answer.view)
        return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"), answer.failure.toUtf8(),
                                   Status::ServiceUnavailable);
    QHttpServerResponse response(QByteArrayLiteral("text/csv; charset=utf-8"), ordersCsv(*answer.view));
    // Named after the span as parsed, with defaults filled in and ends swapped, so the name
    // matches the days in the file.
    const QString fileName =
        QStringLiteral("orders-%1-%2.csv")
            .arg(span.from.toString(QStringLiteral("yyyyMMdd")), span.to.toString(QStringLiteral("yyyyMMdd")));
    response.addHeader(QByteArrayLiteral("Content-Disposition"),
                       QByteArrayLiteral("attachment; filename=\"") + fileName.toLatin1() + '"');
    return response;
}

void DashboardServer::noteDatabaseState(const QString &reason)
{
    // Only a change between working and failing is signalled. Starting from working, the run fail,
    // fail, work gives two signals: the first failure's reason, then an empty one. A different
    // reason during the same outage is not sent.
    const bool failing = !reason.isEmpty();
    if (failing == m_failing)
        return;
    m_failing = failing;
    emit databaseStateChanged(reason);
}
