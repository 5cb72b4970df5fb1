#pragma once

#include "dashboard/page_access.h"
#include "dashboard/page_headers.h"

#include <QDate>
#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <QString>

#include <functional>

class DashboardSource;
class OperatorMessages;
class RequestScreen;

// One answer of the page before it is written.
struct PageAnswer
{
    QHttpServerResponse::StatusCode status;
    QByteArray mimeType;
    QByteArray body;
    HeaderFields headers = {};
};

// The office's page over HTTP, read-only: the page and its script and style,
// the data as JSON and the orders as CSV, for GET and HEAD. Any other path
// is 404, any other method 405; every answer carries the page's headers.
// What the HTTP parser would reject, and what the gate refuses, never
// reaches here (see RequestScreen).
class DashboardServer : public QObject
{
    Q_OBJECT
public:
    // today gives the default span's day (tests fix it). A request that
    // fails unexpectedly is answered 500 and its error goes to messages.
    DashboardServer(DashboardSource &source, OperatorMessages &messages, std::function<QDate()> today,
                    PageAccess access = {}, ConnectionLimits limits = {}, QObject *parent = nullptr);

    // Listens on address:port (0: any free port); returns the port, or 0
    // when the address cannot be taken.
    quint16 listen(const QHostAddress &address, quint16 port);

    // The connections open now, across every address listened on.
    int connectionCount() const;

signals:
    // Once per change: the database could not be read (reason, without the
    // password), or it can be read again (empty reason).
    void databaseStateChanged(const QString &reason);

private:
    // GET and HEAD of path; an answer that fails unexpectedly is 500.
    void serve(const QString &path, std::function<PageAnswer(const QHttpServerRequest &)> answer);
    void serve(const QString &path, const std::function<PageAnswer()> &answer);
    PageAnswer guarded(const std::function<PageAnswer()> &answer);
    PageAnswer data(const QHttpServerRequest &request);
    PageAnswer orders(const QHttpServerRequest &request);
    PageAnswer piece(const QString &asked);
    void noteDatabaseState(const QString &reason);

    DashboardSource &m_source;
    OperatorMessages &m_messages;
    std::function<QDate()> m_today;
    PageAccess m_access;
    ConnectionLimits m_limits;
    QHttpServer m_http;
    QList<RequestScreen *> m_screens;
    bool m_failing = false;
};

// The span of days a request asks for with ?from=&to= (either form
// Varmet --report takes), today when not given; a text for the page when a
// date does not parse.
struct AskedSpan
{
    QDate from;
    QDate to;
    QString problem;
};
AskedSpan askedSpan(const QUrlQuery &query, const QDate &today);
