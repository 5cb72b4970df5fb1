/*
 * Answers the office's requests by mapping each path to a function that returns a PageAnswer,
 * which send writes out with the common headers. A routed request runs inside guarded, which turns
 * a failure into a 500; data, orders and piece check their input before they ask the source. After
 * each read they pass the source's last reason to noteDatabaseState, so a change is signalled
 * whichever path met it. listen may be called for several addresses, and all of them feed the one
 * m_http.
 */
#include "dashboard/dashboard_server.h"

#include "core/handler_guard.h"
#include "dashboard/dashboard_json.h"
#include "dashboard/dashboard_source.h"
#include "dashboard/page_headers.h"
#include "dashboard/piece_page.h"
#include "dashboard/request_screen.h"
#include "database/shift_report.h"

#include <QFile>
#include <QUrlQuery>

// The page's files are compiled into this static library, whose resources
// are registered only when asked for by name (outside any namespace).
static void registerPageFiles()
{
    Q_INIT_RESOURCE(page);
}

namespace {

using Status = QHttpServerResponse::StatusCode;

PageAnswer pageFile(const QString &name, const QByteArray &mimeType)
{
    QFile file(QStringLiteral(":/dashboard/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {Status::NotFound, QByteArrayLiteral("text/plain; charset=utf-8"),
                QByteArrayLiteral("Нет такой страницы\n")};
    return {Status::Ok, mimeType, file.readAll()};
}

PageAnswer json(const QByteArray &body, Status status = Status::Ok)
{
    return {status, QByteArrayLiteral("application/json; charset=utf-8"), body};
}

PageAnswer html(const QByteArray &body, Status status = Status::Ok)
{
    return {status, QByteArrayLiteral("text/html; charset=utf-8"), body};
}

PageAnswer text(const QString &body, Status status)
{
    return {status, QByteArrayLiteral("text/plain; charset=utf-8"), body.toUtf8()};
}

// HEAD is answered as GET, the same head without the body.
void send(const QHttpServerRequest &request, const PageAnswer &answer, QHttpServerResponder &responder)
{
    responder.writeStatusLine(answer.status);
    for (const HeaderFields &fields : {pageHeaders(), answer.headers}) {
        for (const auto &[name, value] : fields)
            responder.writeHeader(name, value);
    }
    responder.writeHeader(QByteArrayLiteral("Content-Type"), answer.mimeType);
    // HEAD also gets the length of the full body, as HTTP describes what a GET would send. The
    // empty write below still ends the header block.
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(answer.body.size()));
    if (request.method() != QHttpServerRequest::Method::Head)
        responder.writeBody(answer.body);
    else
        responder.writeBody(QByteArray());
}

} // namespace

AskedSpan askedSpan(const QUrlQuery &query, const QDate &today)
{
    AskedSpan span{today, today, {}};
    // The pointers let one loop fill both days. A day left out stays today: with only from given,
    // three days back, the span is four days ending today.
    for (auto [name, day] :
         {std::pair{QStringLiteral("from"), &span.from}, std::pair{QStringLiteral("to"), &span.to}}) {
        const QString text = query.queryItemValue(name, QUrl::FullyDecoded);
        if (text.isEmpty())
            continue;
        const std::optional<QDate> parsed = parseReportDate(text);
        if (!parsed) {
            // from may already be set when to fails to parse, so callers test problem before they
            // use the span.
            span.problem = reportDateError(text);
            return span;
        }
        *day = *parsed;
    }
    // Days in the wrong order are swapped, not refused: from the 20th to the 5th is read as the
    // 5th to the 20th.
    if (span.to < span.from)
        std::swap(span.from, span.to);
    return span;
}

DashboardServer::DashboardServer(DashboardSource &source, OperatorMessages &messages, std::function<QDate()> today,
                                 PageAccess access, ConnectionLimits limits, QObject *parent)
    : QObject(parent), m_source(source), m_messages(messages), m_today(std::move(today)), m_access(std::move(access)),
      m_limits(limits)
{
    // Must come before the first page file is read, or the resource would not be found.
    registerPageFiles();
    serve(QStringLiteral("/"),
          [] { return pageFile(QStringLiteral("index.html"), QByteArrayLiteral("text/html; charset=utf-8")); });
    serve(QStringLiteral("/dashboard.js"),
          [] { return pageFile(QStringLiteral("dashboard.js"), QByteArrayLiteral("text/javascript; charset=utf-8")); });
    serve(QStringLiteral("/dashboard.css"),
          [] { return pageFile(QStringLiteral("dashboard.css"), QByteArrayLiteral("text/css; charset=utf-8")); });
    serve(QStringLiteral("/data"), [this](const QHttpServerRequest &request) { return data(request); });
    serve(QStringLiteral("/orders.csv"), [this](const QHttpServerRequest &request) { return orders(request); });
    // The piece view of a code as a sticker's QR code carries it.
    m_http.route(QStringLiteral("/piece/<arg>"), QHttpServerRequest::Method::Get | QHttpServerRequest::Method::Head,
                 [this](const QString &asked, const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                     send(request, guarded([&] { return piece(asked); }), responder);
                 });
    // Runs for a path without a route and for a method its route does not take, so a POST to /data
    // comes here and gets 405 with the Allow header HTTP requires.
    m_http.setMissingHandler([](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        using Method = QHttpServerRequest::Method;
        if (request.method() == Method::Get || request.method() == Method::Head) {
            send(request, text(u"Нет такой страницы\n"_qs, Status::NotFound), responder);
            return;
        }
        PageAnswer refused = text(u"Только чтение\n"_qs, Status::MethodNotAllowed);
        refused.headers.append({QByteArrayLiteral("Allow"), QByteArrayLiteral("GET, HEAD")});
        send(request, refused, responder);
    });
}

void DashboardServer::serve(const QString &path, std::function<PageAnswer(const QHttpServerRequest &)> answer)
{
    using Method = QHttpServerRequest::Method;
    m_http.route(path, Method::Get | Method::Head,
                 [this, answer](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                     send(request, guarded([&] { return answer(request); }), responder);
                 });
}

void DashboardServer::serve(const QString &path, const std::function<PageAnswer()> &answer)
{
    serve(path, [answer](const QHttpServerRequest &) { return answer(); });
}

quint16 DashboardServer::listen(const QHostAddress &address, quint16 port)
{
    auto *tcp = new RequestScreen(m_access, m_limits, this);
    // The screen must be listening before bind takes it. One that fails to open is deleted at
    // once, so m_screens holds only those that opened, and earlier addresses are left as they
    // were.
    if (!tcp->open(address, port)) {
        delete tcp;
        return 0;
    }
    m_screens.append(tcp);
    m_http.bind(tcp);
    return tcp->serverPort();
}

int DashboardServer::connectionCount() const
{
    int count = 0;
    for (const RequestScreen *screen : m_screens)
        count += screen->connectionCount();
    return count;
}

PageAnswer DashboardServer::guarded(const std::function<PageAnswer()> &answer)
{
    std::optional<PageAnswer> response;
    // When answer throws, emplace never runs and response stays empty, which is how the failure is
    // known below.
    runGuarded(m_messages, [&] { response.emplace(answer()); });
    return response ? std::move(*response) : text(u"Ошибка страницы\n"_qs, Status::InternalServerError);
}

PageAnswer DashboardServer::data(const QHttpServerRequest &request)
{
    // m_today is asked on each request, so the default day moves on at midnight while the server
    // runs.
    const AskedSpan span = askedSpan(request.query(), m_today());
    if (!span.problem.isEmpty())
        return json(dashboardErrorJson(span.problem), Status::BadRequest);
    const DashboardSource::Answer answer = m_source.read(span.from, span.to);
    // Noted before the failure is returned, so a loss and a recovery are both seen.
    noteDatabaseState(m_source.lastReason());
    if (!answer.view)
        return json(dashboardErrorJson(answer.failure), Status::ServiceUnavailable);
    return json(dashboardJson(*answer.view, answer.queries));
}

PageAnswer DashboardServer::orders(const QHttpServerRequest &request)
{
    const AskedSpan span = askedSpan(request.query(), m_today());
    if (!span.problem.isEmpty())
        return text(span.problem, Status::BadRequest);
    const DashboardSource::Answer answer = m_source.read(span.from, span.to);
    noteDatabaseState(m_source.lastReason());
    if (!answer.view)
        return text(answer.failure, Status::ServiceUnavailable);
    PageAnswer response{Status::Ok, QByteArrayLiteral("text/csv; charset=utf-8"), ordersCsv(*answer.view)};
    const QString fileName =
        QStringLiteral("orders-%1-%2.csv")
            .arg(span.from.toString(QStringLiteral("yyyyMMdd")), span.to.toString(QStringLiteral("yyyyMMdd")));
    // The name holds only ASCII letters, digits, hyphens and a dot, so it fits a quoted header
    // value and Latin-1 loses nothing.
    response.headers.append({QByteArrayLiteral("Content-Disposition"),
                             QByteArrayLiteral("attachment; filename=\"") + fileName.toLatin1() + '"'});
    return response;
}

PageAnswer DashboardServer::piece(const QString &asked)
{
    const QString code = QUrl::fromPercentEncoding(asked.toUtf8());
    const std::optional<ParsedPieceCode> parsed = parsePieceCode(code);
    // The flag is true for text that is no piece code, and false further down for a valid code
    // without a piece.
    if (!parsed)
        return html(pieceMissingPage(code, true), Status::NotFound);
    const DashboardSource::PieceAnswer answer = m_source.readPiece(*parsed);
    noteDatabaseState(m_source.lastReason());
    // Tested before the empty piece, or an unreachable database would be shown as a piece that
    // does not exist.
    if (!answer.failure.isEmpty())
        return html(pieceUnreachablePage(answer.failure), Status::ServiceUnavailable);
    if (!answer.piece)
        return html(pieceMissingPage(code, false), Status::NotFound);
    return html(piecePage(*answer.piece));
}

void DashboardServer::noteDatabaseState(const QString &reason)
{
    const bool failing = !reason.isEmpty();
    // Only a change passes. m_failing starts false, so a first good read is silent, and so is a
    // second failure in a row, even for another reason. The flag is set before the signal, so a
    // slot that causes another read meets the new state.
    if (failing == m_failing)
        return;
    m_failing = failing;
    emit databaseStateChanged(reason);
}
