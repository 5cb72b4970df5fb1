/*
 * Turns the view into the page's JSON. Small helpers make one object per card, output or order,
 * with areas and times already formatted as text, and dashboardJson() gathers them under the
 * root's keys. Both the data and the error answer pass through withoutMarkup() after serialising,
 * while the CSV is left to reportCsv().
 */
#include "dashboard/dashboard_json.h"

#include "core/number_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString timeText(const QDateTime &time, const QString &format)
{
    // An invalid time reaches the page as an empty string rather than null.
    return time.isValid() ? time.toString(format) : QString();
}

QString areaText(double squareMetres)
{
    return NumberFormat::fixed(squareMetres, 2);
}

QString linkText(const QString &code)
{
    if (code == QStringLiteral("answering"))
        return QStringLiteral("Контроллер на связи");
    if (code == QStringLiteral("waiting"))
        return QStringLiteral("Ждёт ответа контроллера");
    if (code == QStringLiteral("lost"))
        return QStringLiteral("Связь с контроллером потеряна");
    // Any other code, an empty one included, ends here.
    return QStringLiteral("Порт контроллера не открыт");
}

QJsonObject outputJson(const Output &output)
{
    return {{QStringLiteral("pieces"), output.pieces},
            {QStringLiteral("area"), areaText(output.squareMetres)},
            {QStringLiteral("withoutSize"), output.piecesWithoutSize}};
}

QJsonObject cardJson(const StationCard &card)
{
    const StationPresence &presence = card.reported.presence;
    // The target is empty text unless the position number is above 0, so a station without a
    // position does not show a size of zero. The link code is sent as it is beside the wording
    // made from it. Silence, last cut and output come from the card, not from what the station
    // reported.
    return {{QStringLiteral("name"), presence.station},
            {QStringLiteral("job"), presence.jobFile},
            {QStringLiteral("order"), presence.orderName},
            {QStringLiteral("position"), presence.positionNum},
            {QStringLiteral("target"), presence.positionNum > 0 ? NumberFormat::general(presence.targetMm) : QString()},
            {QStringLiteral("cut"), presence.cutCount},
            {QStringLiteral("positions"), presence.orderPositions},
            {QStringLiteral("progress"), presence.progress},
            {QStringLiteral("link"), presence.linkState},
            {QStringLiteral("linkText"), linkText(presence.linkState)},
            {QStringLiteral("failure"), presence.failure},
            {QStringLiteral("reportedAt"), timeText(card.reported.reportedAt, QStringLiteral("dd.MM.yyyy HH:mm:ss"))},
            {QStringLiteral("silent"), card.silent},
            {QStringLiteral("lastCut"), timeText(card.lastCut, QStringLiteral("dd.MM.yyyy HH:mm:ss"))},
            {QStringLiteral("output"), outputJson(card.output)}};
}

QJsonObject orderJson(const OrderSummary &summary)
{
    // The first and last cut are taken from the report's cells by index, 4 and 5, so they are
    // worded as in the report. If the order of those cells changes, the indexes must follow;
    // value() gives empty text for an index past the end and would not reveal the mistake.
    const QStringList cells = reportCells(summary);
    return {{QStringLiteral("name"), summary.orderName},
            {QStringLiteral("positions"), summary.positions},
            {QStringLiteral("cut"), summary.cut},
            {QStringLiteral("skipped"), summary.skipped},
            {QStringLiteral("firstCut"), cells.value(4)},
            {QStringLiteral("lastCut"), cells.value(5)},
            {QStringLiteral("area"), areaText(summary.areaM2)}};
}

// Markup characters as \u escapes: still the same JSON text.
QByteArray withoutMarkup(QByteArray json)
{
    return json.replace('<', "\\u003c").replace('>', "\\u003e").replace('&', "\\u0026");
}

} // namespace

QByteArray dashboardJson(const DashboardView &view, int queries)
{
    QJsonArray cards;
    for (const StationCard &card : view.cards)
        cards.append(cardJson(card));
    QJsonArray stations;
    for (const StationTotals &station : view.stations) {
        // A station's row is its output object with a name added, so it shares the keys of the
        // line's total and of a card's output.
        QJsonObject row = outputJson(station.output);
        row.insert(QStringLiteral("name"), station.station);
        stations.append(row);
    }
    QJsonArray hours;
    // Bare counts without labels: the place in the array is all that tells the hours apart, so the
    // order must be kept.
    for (int count : view.cutsPerHour)
        hours.append(count);
    QJsonArray orders;
    for (const OrderSummary &summary : view.report.orders)
        orders.append(orderJson(summary));
    const QJsonObject root{
        {QStringLiteral("from"), view.from.toString(Qt::ISODate)},
        {QStringLiteral("to"), view.to.toString(Qt::ISODate)},
        {QStringLiteral("cards"), cards},
        {QStringLiteral("stations"), stations},
        {QStringLiteral("line"), outputJson(view.line)},
        {QStringLiteral("hours"), hours},
        {QStringLiteral("orders"), orders},
        {QStringLiteral("total"), orderJson(view.report.total)},
        {QStringLiteral("queries"), queries},
    };
    return withoutMarkup(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

QByteArray dashboardErrorJson(const QString &text)
{
    // The error key stands alone here and does not occur in dashboardJson(), which tells the two
    // answers apart.
    return withoutMarkup(QJsonDocument(QJsonObject{{QStringLiteral("error"), text}}).toJson(QJsonDocument::Compact));
}

QByteArray ordersCsv(const DashboardView &view)
{
    return reportCsv(view.report);
}
