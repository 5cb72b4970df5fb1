#pragma once

#include <QDate>
#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <QString>

#include <functional>

class DashboardSource;
class OperatorMessages;

// The office's page over HTTP, read-only: the page and its script and style,
// the data as JSON and the orders as CSV, all for GET only. Any other path
// is 404, any other method 405; what the HTTP parser rejects never reaches
// here (see RequestScreen).
class DashboardServer : public QObject
{
    Q_OBJECT
public:
    // today gives the default span's day (tests fix it). A request that
    // fails unexpectedly is answered 500 and its error goes to messages.
    DashboardServer(DashboardSource &source, OperatorMessages &messages, std::function<QDate()> today,
                    QObject *parent = nullptr);

    // Listens on address:port (0: any free port); returns the port, or 0
    // when the address cannot be taken.
    quint16 listen(const QHostAddress &address, quint16 port);

signals:
    // Once per change: the database could not be read (reason, without the
    // password), or it can be read again (empty reason).
    void databaseStateChanged(const QString &reason);

private:
    QHttpServerResponse guarded(const std::function<QHttpServerResponse()> &answer);
    QHttpServerResponse data(const QHttpServerRequest &request);
    QHttpServerResponse orders(const QHttpServerRequest &request);
    void noteDatabaseState(const QString &reason);

    DashboardSource &m_source;
    OperatorMessages &m_messages;
    std::function<QDate()> m_today;
    QHttpServer m_http;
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
