#include "core/csv_table.h"
#include "dashboard/dashboard_json.h"
#include "dashboard/dashboard_server.h"
#include "dashboard/dashboard_view.h"
#include "database/shift_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

namespace {

const QDate Day(2024, 1, 17);

CutEntry cut(const QString &station, const QString &order, int num, double targetMm, QTime time,
             PositionOutcome outcome = PositionOutcome::Cut)
{
    return {QDateTime(Day, time), station, order, num, targetMm, int(targetMm * 10), outcome, 4, QString()};
}

ReportedPresence presence(const QString &station, qint64 silentMs)
{
    StationPresence shown{station, u"/jobs/240117.txt"_qs, u"240117"_qs,    2,        850, 1,
                          4,       u"Порезано 1 из 4"_qs,  u"answering"_qs, QString()};
    return {shown, QDateTime(Day, QTime(9, 0)), silentMs};
}

// The sample job's first order: K1 the length, K2 the width.
const QList<PositionSize> SampleSizes = {{u"240117"_qs, 1, 2600, 915},
                                         {u"240117"_qs, 2, 850, 520},
                                         {u"240117"_qs, 3, 1200, 520},
                                         {u"240118"_qs, 1, 1800, 520}};

QJsonObject parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class DashboardDataTest : public QObject
{
    Q_OBJECT

private slots:
    // The page's totals, its chart and its per-order table are the shift
    // report's: a position cut twice, one skipped and later cut, one only
    // skipped, the same order cut at two stations, and an order name reused
    // by another job (another length) each count as Varmet --report counts them.
    void totalsAgreeWithTheShiftReport_data()
    {
        QTest::addColumn<QList<CutEntry>>("cuts");
        const QString a = u"Линия 1"_qs;
        const QString b = u"Линия 2"_qs;
        QTest::newRow("plain") << QList<CutEntry>{cut(a, u"240117"_qs, 1, 2600, QTime(7, 5)),
                                                  cut(a, u"240117"_qs, 2, 850, QTime(7, 9))};
        QTest::newRow("cut twice") << QList<CutEntry>{cut(a, u"240117"_qs, 1, 2600, QTime(7, 5)),
                                                      cut(a, u"240117"_qs, 1, 2600, QTime(8, 1))};
        QTest::newRow("skipped then cut, skipped only")
            << QList<CutEntry>{cut(a, u"240117"_qs, 1, 2600, QTime(7, 5), PositionOutcome::Skipped),
                               cut(a, u"240117"_qs, 1, 2600, QTime(7, 6)),
                               cut(a, u"240117"_qs, 3, 1200, QTime(7, 7), PositionOutcome::Skipped)};
        QTest::newRow("two stations, one order") << QList<CutEntry>{
            cut(a, u"240117"_qs, 1, 2600, QTime(7, 5)), cut(b, u"240117"_qs, 2, 850, QTime(7, 6)),
            cut(b, u"240117"_qs, 1, 2600, QTime(13, 0)), cut(b, u"240118"_qs, 1, 1800, QTime(23, 59))};
        QTest::newRow("name reused by another job")
            << QList<CutEntry>{cut(a, u"240117"_qs, 1, 2600, QTime(7, 5)), cut(a, u"240117"_qs, 1, 999, QTime(7, 6))};
    }
    void totalsAgreeWithTheShiftReport()
    {
        QFETCH(QList<CutEntry>, cuts);
        const ShiftReport report = summariseCuts(cuts);
        const DashboardView view = buildDashboard({{}, cuts, SampleSizes, Day, Day});

        QCOMPARE(view.line.pieces, report.total.cut);
        QCOMPARE(std::accumulate(view.cutsPerHour.cbegin(), view.cutsPerHour.cend(), 0), report.total.cut);
        QCOMPARE(view.orders.size(), report.orders.size());
        for (qsizetype i = 0; i < view.orders.size(); ++i) {
            QCOMPARE(reportCells(view.orders[i].summary), reportCells(report.orders[i]));
            QCOMPARE(view.orders[i].output.pieces, report.orders[i].cut);
        }
        for (const StationOutput &station : view.stations) {
            QList<CutEntry> own;
            std::copy_if(cuts.cbegin(), cuts.cend(), std::back_inserter(own),
                         [&](const CutEntry &e) { return e.station == station.station; });
            QCOMPARE(station.output.pieces, summariseCuts(own).total.cut);
        }
        // The CSV download is the report's table with the area beside it.
        const QByteArray csv = ordersCsv(view);
        QVERIFY(csv.contains(csvTable({reportCells(report.total)}).mid(3).chopped(2)));
    }

    // Length x width of each cut position, once per position; a position the
    // job tables no longer hold counts as a piece without an area.
    void areaIsLengthTimesWidthOfEachCutPosition()
    {
        const QString a = u"Линия 1"_qs;
        const DashboardView view =
            buildDashboard({{},
                            {cut(a, u"240117"_qs, 1, 2600, QTime(7, 5)), cut(a, u"240117"_qs, 1, 2600, QTime(7, 6)),
                             cut(a, u"240117"_qs, 2, 850, QTime(7, 7)), cut(a, u"240117"_qs, 3, 1300, QTime(7, 8)),
                             cut(a, u"999999"_qs, 1, 500, QTime(7, 9))},
                            SampleSizes,
                            Day,
                            Day});
        QCOMPARE(view.line.pieces, 4);
        QCOMPARE(view.line.piecesWithoutSize, 2);
        QVERIFY(qFuzzyCompare(view.line.squareMetres, 2.6 * 0.915 + 0.85 * 0.52));
        QCOMPARE(parsed(dashboardJson(view, 0))[u"line"_qs][u"area"_qs].toString(), u"2,82"_qs);
        QCOMPARE(view.cutsPerHour[7], 4);
    }

    // A station whose last report is 30 s old shows as silent; its card
    // still shows what it last said, and its last cut of the span.
    void stationSilentForThirtySecondsShowsAsSuch_data()
    {
        QTest::addColumn<qint64>("silentMs");
        QTest::addColumn<bool>("silent");
        QTest::newRow("just reported") << qint64(0) << false;
        QTest::newRow("a heartbeat late") << qint64(29999) << false;
        QTest::newRow("thirty seconds") << qint64(30000) << true;
        QTest::newRow("an hour") << qint64(3600000) << true;
    }
    void stationSilentForThirtySecondsShowsAsSuch()
    {
        QFETCH(qint64, silentMs);
        QFETCH(bool, silent);
        const QString a = u"Линия 1"_qs;
        const DashboardView view = buildDashboard(
            {{presence(a, silentMs)}, {cut(a, u"240117"_qs, 1, 2600, QTime(7, 5))}, SampleSizes, Day, Day});
        const QJsonObject card = parsed(dashboardJson(view, 0))[u"cards"_qs].toArray().first().toObject();
        QCOMPARE(card[u"silent"_qs].toBool(), silent);
        QCOMPARE(card[u"progress"_qs].toString(), u"Порезано 1 из 4"_qs);
        QCOMPARE(card[u"lastCut"_qs].toString(), u"17.01.2024 07:05:00"_qs);
        QCOMPARE(card[u"output"_qs][u"pieces"_qs].toInt(), 1);
    }

    // Names from job files and INI files travel as text: the JSON holds no
    // markup character at all, yet reads back the same name; the CSV writes
    // a formula-like cell as text.
    void hostileNamesStayText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("script") << u"<script>alert(1)</script>"_qs;
        QTest::newRow("attribute") << u"\"><img src=x onerror=alert(1)>"_qs;
        QTest::newRow("entity") << u"&lt;b&gt; & \\u003c"_qs;
        QTest::newRow("formula") << u"=HYPERLINK(\"http://x\")"_qs;
    }
    void hostileNamesStayText()
    {
        QFETCH(QString, name);
        ReportedPresence reported = presence(name, 0);
        reported.presence.orderName = name;
        reported.presence.failure = name;
        const DashboardView view =
            buildDashboard({{reported}, {cut(name, name, 1, 2600, QTime(7, 5))}, SampleSizes, Day, Day});
        const QByteArray json = dashboardJson(view, 0);
        for (char markup : {'<', '>', '&'})
            QVERIFY2(!json.contains(markup), json.constData());
        const QJsonObject data = parsed(json);
        const QJsonObject card = data[u"cards"_qs].toArray().first().toObject();
        QCOMPARE(card[u"name"_qs].toString(), name);
        QCOMPARE(card[u"order"_qs].toString(), name);
        QCOMPARE(card[u"failure"_qs].toString(), name);
        QCOMPARE(data[u"orders"_qs].toArray().first()[u"name"_qs].toString(), name);
        QVERIFY(ordersCsv(view).contains(csvTable({{name}}).mid(3).chopped(2)));
        QVERIFY(!parsed(dashboardErrorJson(name)).isEmpty());
        QVERIFY(!dashboardErrorJson(name).contains('<'));
    }

    // The span as --report takes it: either date form, today when missing,
    // ends swapped when given backwards, a text for a date that does not parse.
    void askedSpanReadsDatesAsTheReportDoes_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("refused");
        QTest::newRow("none") << QString() << Day << Day << false;
        QTest::newRow("iso") << u"from=2024-01-01&to=2024-01-31"_qs << QDate(2024, 1, 1) << QDate(2024, 1, 31) << false;
        QTest::newRow("russian") << u"from=01.01.2024"_qs << QDate(2024, 1, 1) << Day << false;
        QTest::newRow("backwards") << u"from=2024-01-31&to=2024-01-01"_qs << QDate(2024, 1, 1) << QDate(2024, 1, 31)
                                   << false;
        QTest::newRow("garbage") << u"from=%3Cscript%3E"_qs << Day << Day << true;
    }
    void askedSpanReadsDatesAsTheReportDoes()
    {
        QFETCH(QString, query);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, refused);
        const AskedSpan span = askedSpan(QUrlQuery(query), Day);
        QCOMPARE(!span.problem.isEmpty(), refused);
        if (!refused) {
            QCOMPARE(span.from, from);
            QCOMPARE(span.to, to);
        }
    }
};

QTEST_GUILESS_MAIN(DashboardDataTest)
#include "tst_dashboard_data.moc"
