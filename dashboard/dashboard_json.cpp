/*
 * Turns a finished dashboard view into the JSON the page draws from, and hands its report on for
 * the CSV. dashboardJson gathers cards, station rows, hours and orders through the small
 * converters, then serialises the whole and escapes markup as the last step. Areas, times and
 * durations are formatted here as text, while counts stay numbers. Nothing is kept between calls.
 */
#include "dashboard/dashboard_json.h"

#include "core/number_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

QString timeText(const QDateTime &time, const QString &format)
{
    // An invalid time gives an empty text, so its key stays in the JSON with nothing to show.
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
    // Any other code, the empty one included, reads as a port that is not open.
    return QStringLiteral("Порт контроллера не открыт");
}

// A stretch of time in whole minutes, as the office reads it.
QString durationText(qint64 ms)
{
    // Part minutes are dropped and a negative stretch counts as zero: 59999 ms gives 0 minutes,
    // and 5430000 ms gives 90, shown as 1 hour 30 minutes.
    const qint64 minutes = std::max<qint64>(0, ms) / 60000;
    if (minutes < 60)
        return QStringLiteral("%1 мин").arg(minutes);
    return QStringLiteral("%1 ч %2 мин").arg(minutes / 60).arg(minutes % 60);
}

QString stateCode(CardState state)
{
    // There is no default branch, so a compiler can warn when a state is added. Cutting leaves the
    // switch for the return below it.
    switch (state) {
    case CardState::Silent:
        return QStringLiteral("silent");
    case CardState::NoJob:
        return QStringLiteral("nojob");
    case CardState::NoOrder:
        return QStringLiteral("noorder");
    case CardState::Done:
        return QStringLiteral("done");
    case CardState::Idle:
        return QStringLiteral("idle");
    case CardState::Cutting:
        break;
    }
    return QStringLiteral("cutting");
}

// The card's line under its name: what the office should see first.
QString noteText(const StationCard &card)
{
    switch (card.state) {
    case CardState::Silent:
        return QStringLiteral("Станция молчит с ") +
               timeText(card.reported.reportedAt, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case CardState::NoJob:
        return QStringLiteral("Задание не загружено");
    case CardState::Done:
        return orderDoneText(card.reported.presence.orderName);
    case CardState::Idle:
        return QStringLiteral("Простой ") + durationText(card.standingMs);
    case CardState::NoOrder:
    case CardState::Cutting:
        break;
    }
    return {};
}

QJsonObject outputJson(const Output &output)
{
    return {{QStringLiteral("pieces"), output.pieces},
            {QStringLiteral("area"), areaText(output.squareMetres)},
            {QStringLiteral("withoutSize"), output.piecesWithoutSize}};
}

// Broken pieces: their total, and how many for each reason.
QJsonObject brokenJson(const QList<BreakageSummary> &breakage)
{
    QJsonArray reasons;
    for (const BreakageSummary &line : breakage)
        reasons.append(QJsonObject{{QStringLiteral("reason"), line.reason}, {QStringLiteral("pieces"), line.pieces}});
    // The total is taken from the same list as the reasons, so the two agree; without breakage the
    // reasons are an empty array, not a missing key.
    const BreakageSummary total = breakageTotal(breakage);
    return {{QStringLiteral("pieces"), total.pieces},
            {QStringLiteral("area"), areaText(total.areaM2)},
            {QStringLiteral("withoutSize"), total.unsizedPieces},
            {QStringLiteral("reasons"), reasons}};
}

QJsonObject cardJson(const StationCard &card)
{
    const StationPresence &presence = card.reported.presence;
    // The position and the order's size come from the station's own report, the cut count from the
    // card. The target stays empty without a position number above zero, and the progress without
    // a position count above zero, so no misleading 0 is sent.
    return {{QStringLiteral("name"), presence.station},
            {QStringLiteral("job"), card.jobName},
            {QStringLiteral("order"), presence.orderName},
            {QStringLiteral("position"), presence.positionNum},
            {QStringLiteral("target"), presence.positionNum > 0 ? NumberFormat::general(presence.targetMm) : QString()},
            {QStringLiteral("cut"), card.cut},
            {QStringLiteral("positions"), presence.orderPositions},
            {QStringLiteral("progress"),
             presence.orderPositions > 0 ? orderProgressText(card.cut, presence.orderPositions) : QString()},
            {QStringLiteral("state"), stateCode(card.state)},
            {QStringLiteral("note"), noteText(card)},
            {QStringLiteral("link"), presence.linkState},
            {QStringLiteral("linkText"), linkText(presence.linkState)},
            {QStringLiteral("failure"), presence.failure},
            {QStringLiteral("reportedAt"), timeText(card.reported.reportedAt, QStringLiteral("dd.MM.yyyy HH:mm:ss"))},
            {QStringLiteral("silent"), card.silent},
            {QStringLiteral("lastCut"), timeText(card.lastCut, QStringLiteral("dd.MM.yyyy HH:mm:ss"))},
            {QStringLiteral("output"), outputJson(card.output)},
            {QStringLiteral("broken"), brokenJson(card.broken)}};
}

QJsonObject orderJson(const OrderSummary &summary)
{
    // Cells 4 and 5 of the report's row are the first and last cut, which keeps their format the
    // same as in the report. A column added before them would shift these indexes. A shorter row
    // gives empty texts.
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
    // Works on finished JSON, where these characters can occur only inside strings. Escaping
    // earlier would make the serialiser double the backslash. No replacement holds a character
    // that a later one looks for.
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
        QJsonObject row = outputJson(station.output);
        row.insert(QStringLiteral("name"), station.station);
        row.insert(QStringLiteral("idle"), durationText(station.idleMs));
        // A station without an entry in the map gets an empty list, so its row has the same keys
        // as the others.
        row.insert(QStringLiteral("broken"), brokenJson(view.broken.stations.value(station.station)));
        stations.append(row);
    }
    QJsonArray hours;
    // An hour is told only by its place in the array, so zero counts are sent too.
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
        {QStringLiteral("lineBroken"), brokenJson(view.broken.line)},
        {QStringLiteral("hours"), hours},
        {QStringLiteral("orders"), orders},
        {QStringLiteral("total"), orderJson(view.report.total)},
        {QStringLiteral("queries"), queries},
    };
    return withoutMarkup(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

QByteArray dashboardErrorJson(const QString &text)
{
    // An error answer has none of the data's keys, only this one.
    return withoutMarkup(QJsonDocument(QJsonObject{{QStringLiteral("error"), text}}).toJson(QJsonDocument::Compact));
}

QByteArray ordersCsv(const DashboardView &view)
{
    return reportCsv(view.report);
}
