#include "core/csv_table.h"
#include "core/number_format.h"
#include "dashboard/cut_id_watch.h"
#include "dashboard/dashboard_json.h"
#include "dashboard/dashboard_server.h"
#include "dashboard/dashboard_source.h"
#include "dashboard/dashboard_view.h"
#include "dashboard/idle_setting.h"
#include "dashboard/piece_page.h"
#include "dashboard/piece_record.h"
#include "dashboard/station_order_cuts.h"
#include "database/shift_report.h"
#include "database/shift_report_reading.h"
#include "database/station_database.h"
#include "database/station_presence.h"
#include "database/table_columns.h"
#include "tests/support/broken_piece_row.h"
#include "tests/support/temp_station.h"
#include "workflow/order_fingerprint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

#include <memory>
#include <tuple>

namespace {

// A fixed day, so that spans, hours and printed dates come out the same whenever the tests run.
const QDate Day(2024, 1, 17);
const QString A = u"Линия 1"_qs;
const QString B = u"Линия 2"_qs;
constexpr auto Skipped = PositionOutcome::Skipped;

CutEntry cut(const QString &station, const QString &order, int num, double targetMm, const QDateTime &time,
             PositionOutcome outcome = PositionOutcome::Cut)
{
    return {time, station, order, num, targetMm, int(targetMm * 10), outcome, 4, QString()};
}

CutEntry cut(const QString &station, const QString &order, int num, double targetMm, QTime time,
             PositionOutcome outcome = PositionOutcome::Cut)
{
    return cut(station, order, num, targetMm, QDateTime(Day, time), outcome);
}

ReportedPresence presence(const QString &station, qint64 silentMs)
{
    StationPresence shown{station, u"/jobs/240117.txt"_qs, u"240117"_qs,    2,         850,      1,
                          4,       u"Порезано 1 из 4"_qs,  u"answering"_qs, QString(), QString()};
    return {shown, QDateTime(Day, QTime(9, 0)), silentMs, QDateTime(Day, QTime(9, 0))};
}

// The sample job's first order: K1 the length, K2 the width.
const QList<PositionSize> SampleSizes = {{u"240117"_qs, 1, 2600, 915},
                                         {u"240117"_qs, 2, 850, 520},
                                         {u"240117"_qs, 3, 1200, 520},
                                         {u"240118"_qs, 1, 1800, 520}};

// Two stations on one server database, as the shop measured them: station 1
// cuts order 240117 whole; station 2 imports another job folder, picks
// 240118.txt and stands on 240117 too, cutting positions 8 to 24. The order's
// source is the same content's digest at both.
const QString S1 = u"Станок 1"_qs;
const QString S2 = u"Станок 2"_qs;
const QString Order = u"240117"_qs;
const QString SourceA = u"a1a1a1a1"_qs;
const QString SourceB = u"b2b2b2b2"_qs;

// A cut of the order's position num, secondsAgo before the refresh.
CutEntry cutAgo(const QString &station, const QString &source, int num, int secondsAgo, const QString &order = Order)
{
    return {QDateTime::currentDateTime().addSecs(-secondsAgo),
            station,
            order,
            num,
            100.0 * num,
            num * 1000,
            PositionOutcome::Cut,
            24,
            source};
}

// The positions from..to of the order, ten seconds apart, the last lastAgo
// seconds before the refresh.
QList<CutEntry> cutsAgo(const QString &station, const QString &source, int from, int to, int lastAgo)
{
    QList<CutEntry> cuts;
    for (int num = from; num <= to; ++num)
        cuts << cutAgo(station, source, num, lastAgo + (to - num) * 10);
    return cuts;
}

// A station's row as it reported itself, with its own count.
StationPresence reportedRow(const QString &station, const QString &jobFile, const QString &order, const QString &source,
                            int reportedCut)
{
    return {station,
            jobFile,
            order,
            order.isEmpty() ? 0 : 1,
            100,
            reportedCut,
            order.isEmpty() ? 0 : 24,
            order.isEmpty() ? QString() : u"Порезано %1 из 24"_qs.arg(reportedCut),
            u"answering"_qs,
            QString(),
            source};
}

// Text that does not parse, or whose top level is not an object, gives an empty object here. A
// caller that only wants to know whether the JSON is valid can therefore test for emptiness.
QJsonObject parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// A long name from a job file, the same for its first 300 characters.
QString longName(QChar last)
{
    return QString(300, u'Ж') + last;
}

// Order 240117 as station 1 has it loaded: position 1 with two label rows
// (two pieces), position 2 with one.
const QString LoadedComment = u"240117;6000;3210;1;4M1;Стекло 4М1"_qs;
const QString OtherSource = QString(64, u'b');
const QString GoneSource = QString(64, u'c');
const QString Gone = u"Станок снят"_qs;

PieceIdentity piece(const QString &station, const QString &source, int position, int copy = 1)
{
    return {station, source, position, copy};
}

BrokenPiece broken(const PieceIdentity &identity, const QString &order, double targetMm, double widthMm,
                   const QString &reason, const QDateTime &markedAt)
{
    BrokenPiece booked = brokenPieceRow(identity, order, reason, markedAt, identity.station);
    booked.targetMm = targetMm;
    booked.widthMm = widthMm;
    return booked;
}

} // namespace

class DashboardDataTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempStation> m_folder;
    // Declared after m_folder and so destroyed before it: the connection goes before the temporary
    // station whose database it uses.
    StationDatabase m_database;

    // The cut record and the loaded job hold these rows only.
    void fill(const QList<CutEntry> &cuts, const QList<PositionSize> &job, const QList<PositionSize> &deletedJob = {})
    {
        // Positions are deleted before the orders whose ids they carry, so at no moment does a
        // position point to an order that is gone.
        for (const QString &table : {u"CUTS"_qs, u"COORDINATES"_qs, u"GRORDERS"_qs})
            m_database.runStatement(u"DELETE FROM "_qs + table);
        for (const CutEntry &entry : cuts)
            writeCutEntry(m_database, entry);
        int orderId = 0;
        QHash<QString, int> orderIds;
        // An order is inserted when its first position turns up, and later positions reuse its id.
        // The key joins the name with the deletion time, which is empty text for a loaded order,
        // so the same name in both lists gives two orders with ids of their own. Ids can start at
        // 1 on every call because GRORDERS has just been emptied.
        const auto store = [&](const QList<PositionSize> &sizes, const QVariant &deleted) {
            for (const PositionSize &size : sizes) {
                const QString key = size.orderName + deleted.toString();
                if (!orderIds.contains(key)) {
                    orderIds.insert(key, ++orderId);
                    m_database.runStatement(u"INSERT INTO GRORDERS (GRORDERSID, NAME, DATECREATED, DATEDELETED) "
                                            "VALUES (?, ?, ?, ?)"_qs,
                                            {orderId, size.orderName, QDateTime(Day, QTime(6, 0)), deleted});
                }
                m_database.runStatement(u"INSERT INTO COORDINATES (GRORDERSID, NUM, K1, K2) VALUES (?, ?, ?, ?)"_qs,
                                        {orderIds.value(key), size.num, size.targetMm, size.widthMm});
            }
        };
        // A null value that still has the date type: DATEDELETED is stored as NULL, which marks
        // the order as loaded.
        store(job, QVariant(QMetaType::fromType<QDateTime>()));
        store(deletedJob, QDateTime(Day, QTime(6, 30)));
    }

    // The case table's job: the sample job and a long-named order.
    static QList<PositionSize> tableJob()
    {
        QList<PositionSize> job = SampleSizes;
        job.append({longName(u'2'), 1, 500, 300});
        return job;
    }

    // The totals are the shift report over the span's rows (Varmet --report:
    // summariseCuts with the loaded job's sizes), for the line, each order,
    // each hour, and each station on its own.
    void compareWithShiftReport(const CutTotals &totals, const ReportSpan &span)
    {
        // Reads the rows again through the same connection as the totals, so a row that another
        // connection has not committed is missing from both sides alike.
        const QList<CutEntry> entries = readCutEntries(m_database, span.from, span.to);
        const QList<PositionSize> sizes = readPositionSizes(m_database);
        const ShiftReport expected = summariseCuts(entries, sizes);
        // The sizes are compared before the loop, here and for the hours and stations below,
        // because the loops index both lists by the expected length.
        QCOMPARE(totals.report.orders.size(), expected.orders.size());
        for (qsizetype i = 0; i < expected.orders.size(); ++i) {
            QCOMPARE(reportCells(totals.report.orders[i]), reportCells(expected.orders[i]));
            QCOMPARE(totals.report.orders[i].unsizedCuts, expected.orders[i].unsizedCuts);
        }
        QCOMPARE(reportCells(totals.report.total), reportCells(expected.total));
        QCOMPARE(totals.report.total.unsizedCuts, expected.total.unsizedCuts);
        QCOMPARE(reportCsv(totals.report), reportCsv(expected));
        QCOMPARE(totals.report.hours.size(), expected.hours.size());
        for (qsizetype i = 0; i < expected.hours.size(); ++i) {
            QCOMPARE(totals.report.hours[i].hour, expected.hours[i].hour);
            QCOMPARE(totals.report.hours[i].cuts, expected.hours[i].cuts);
        }

        QStringList stations;
        for (const CutEntry &entry : entries) {
            if (!stations.contains(entry.station))
                stations << entry.station;
        }
        // The expected stations are the distinct names among the span's rows, sorted, so this also
        // fixes the order in which the totals must list them.
        std::sort(stations.begin(), stations.end());
        QCOMPARE(totals.stations.size(), stations.size());
        for (qsizetype i = 0; i < stations.size(); ++i) {
            QList<CutEntry> own;
            std::copy_if(entries.cbegin(), entries.cend(), std::back_inserter(own),
                         [&](const CutEntry &e) { return e.station == stations[i]; });
            // Each station is summarised as if it had been alone. A position cut at both stations
            // therefore counts once for each of them but only once for the line, and the stations'
            // pieces can add up to more than the line's.
            const OrderSummary alone = summariseCuts(own, sizes).total;
            const StationTotals &station = totals.stations[i];
            QCOMPARE(station.station, stations[i]);
            QCOMPARE(station.output.pieces, alone.cut);
            QCOMPARE(station.output.piecesWithoutSize, alone.unsizedCuts);
            // Areas are compared as text with six decimals, because sums of the same
            // floating-point areas can differ in the last bits when they are added in another
            // order.
            QCOMPARE(NumberFormat::fixed(station.output.squareMetres, 6), NumberFormat::fixed(alone.areaM2, 6));
            QCOMPARE(station.lastCut, alone.lastCut);
        }
    }

    // The page's inputs as a refresh reads them from the database.
    DashboardInputs inputs(const QList<CutEntry> &cuts, const QList<ReportedPresence> &stations = {})
    {
        fill(cuts, SampleSizes);
        m_database.runStatement(u"DELETE FROM STATIONS"_qs);
        for (const ReportedPresence &reported : stations)
            writeStationPresence(m_database, reported.presence);
        const QSet<QString> columns = tableColumns(m_database, {u"STATIONS"_qs, u"CUTS"_qs});
        return {stations, CutTotalsReader().read(m_database, reportSpan(Day, Day)), Day, Day,
                readStationOrderCuts(m_database, columns)};
    }

    // Station 1 with order 240117 loaded (its digest returned), station 2
    // having cut an order of the same name from another job, and a station
    // no longer in the plant whose piece was booked broken.
    QString pieceFixture()
    {
        for (const QString &table : {u"CUTS"_qs, u"GRORDERS"_qs, u"STICKERS"_qs, u"STATIONS"_qs, u"BROKEN_PIECES"_qs})
            m_database.runStatement(u"DELETE FROM "_qs + table);
        m_database.runStatement(u"INSERT INTO GRORDERS (GRORDERSID, NAME, RCOMMENT) VALUES (1, ?, ?)"_qs,
                                {Order, LoadedComment});
        m_database.runStatement(u"INSERT INTO COORDINATES (COORDINATESID, GRORDERSID, AXIS, K0, K1, K2, NUM) VALUES "
                                "(11, 1, 'X', 1, 2600, 915, 1)"_qs);
        m_database.runStatement(u"INSERT INTO COORDINATES (COORDINATESID, GRORDERSID, AXIS, K0, K1, K2, NUM) VALUES "
                                "(12, 1, 'X', 1, 850, 520, 2)"_qs);
        // Label rows listed out of key order: the copy is the place by key.
        for (const auto &[id, position, field] :
             {std::tuple{32, 11, u"Ряд 2"_qs}, std::tuple{31, 11, u"<b>Ряд 1</b>"_qs}, std::tuple{33, 12, u"Поз 2"_qs}})
            m_database.runStatement(u"INSERT INTO STICKERS (STICKERSID, COORDINATESID, POLE01) VALUES (?, ?, ?)"_qs,
                                    {id, position, field});
        QString loaded = orderFingerprint(
            Order, LoadedComment,
            m_database.openQuery(u"select COORDINATESID, AXIS, K0, K1, K2, K3, K4, K5, NUM from COORDINATES where "
                                 "GRORDERSID = 1 order by 9"_qs));
        for (const QString &station : {S1, S2})
            writeStationPresence(m_database, reportedRow(station, QString(), Order, QString(), 0));
        const auto at = [](int hour, int minute) { return QDateTime(Day, QTime(hour, minute)); };
        for (const CutEntry &entry :
             {CutEntry{at(8, 0), S1, Order, 1, 2600, 0, PositionOutcome::Cut, 2, loaded},
              CutEntry{at(8, 30), S1, Order, 1, 2600, 0, PositionOutcome::Cut, 2, loaded},
              CutEntry{at(8, 10), S1, Order, 2, 850, 0, Skipped, 2, loaded},
              CutEntry{at(9, 0), S2, Order, 1, 2600, 0, PositionOutcome::Cut, 2, OtherSource},
              CutEntry{at(7, 0), Gone, u"240001"_qs, 3, 1000, 0, PositionOutcome::Cut, 3, GoneSource}})
            writeCutEntry(m_database, entry);
        writeBrokenPiece(m_database,
                         broken(piece(Gone, GoneSource, 3), u"240001"_qs, 1000, 0, u"Трещина"_qs, at(7, 5)));
        return loaded;
    }

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<TempStation>();
        QVERIFY2(m_folder->isValid(), qPrintable(m_folder->error()));
        m_database.connect(m_folder->databasePath());
    }

    // A first refresh reads the span whole; its totals are the shift
    // report's over the same rows.
    void groupedTotalsAreTheShiftReport_data()
    {
        // Only the deleted orders vary from case to case; the loaded job is the one from tableJob.
        // The refresh test below runs over the same table.
        QTest::addColumn<QList<CutEntry>>("cuts");
        QTest::addColumn<QList<PositionSize>>("deletedJob");
        QTest::addColumn<QDate>("to");
        const QString o = u"240117"_qs;
        // The only row lies an hour before the span. The refresh test also reads a span that
        // starts a day earlier, and there the same row counts.
        QTest::newRow("empty span") << QList<CutEntry>{cut(A, o, 1, 2600, QDateTime(Day.addDays(-1), QTime(23, 0)))}
                                    << QList<PositionSize>{} << Day;
        // The repeat falls into the next hour, so counting the piece at 08:01 instead of 07:59
        // would show in the hours even though the total stayed the same.
        QTest::newRow("cut twice, counted at the first")
            << QList<CutEntry>{cut(A, o, 1, 2600, QTime(7, 59)), cut(A, o, 1, 2600, QTime(8, 1)),
                               cut(A, o, 2, 850, QTime(8, 2))}
            << QList<PositionSize>{} << Day;
        // Position 1 is skipped and then cut, position 3 is only skipped, twice, and position 2 is
        // cut and then skipped. Order 240119 has a skipped row and nothing else, which tests an
        // order without a single cut.
        QTest::newRow("skipped then cut, skipped only, skipped after cut")
            << QList<CutEntry>{cut(A, o, 1, 2600, QTime(7, 5), Skipped),
                               cut(A, o, 1, 2600, QTime(7, 6)),
                               cut(A, o, 3, 1200, QTime(7, 7), Skipped),
                               cut(A, o, 3, 1200, QTime(7, 8), Skipped),
                               cut(A, o, 2, 850, QTime(7, 9)),
                               cut(A, o, 2, 850, QTime(7, 10), Skipped),
                               cut(A, u"240119"_qs, 1, 500, QTime(7, 11), Skipped)}
            << QList<PositionSize>{} << Day;
        // At two decimals 1200.004 becomes 1200.00 and 1200.006 becomes 1200.01, while 1199.995
        // lies right on the edge. The reader has to draw the line between same and different
        // positions exactly where summariseCuts does.
        QTest::newRow("same number, target a hundredth apart or rounding together")
            << QList<CutEntry>{cut(A, o, 3, 1200, QTime(7, 5)), cut(A, o, 3, 1200.004, QTime(7, 6)),
                               cut(A, o, 3, 1200.006, QTime(7, 7)), cut(A, o, 3, 1199.995, QTime(7, 8)),
                               cut(A, o, 2, 850.01, QTime(7, 9))}
            << QList<PositionSize>{} << Day;
        // A is first at position 1 and B at position 2, and each repeat by the other station comes
        // in a later hour: 08:59 then 09:01, 09:02 then 10:00. Crediting the wrong station's cut
        // would move a piece to another hour.
        QTest::newRow("two stations, one position each first")
            << QList<CutEntry>{cut(A, o, 1, 2600, QTime(8, 59)), cut(B, o, 1, 2600, QTime(9, 1)),
                               cut(B, o, 2, 850, QTime(9, 2)), cut(A, o, 2, 850, QTime(10, 0)),
                               cut(B, u"240118"_qs, 1, 1800, QTime(11, 0), Skipped)}
            << QList<PositionSize>{} << Day;
        // The span covers two days. It must take the last millisecond of the first day and the
        // midnight that follows, but not the midnight at its end. Position 3 is written with its
        // 03:30 repeat before the 22:00 cut, so the order of the ids is not the order of the
        // times.
        QTest::newRow("across midnight and the hours between")
            << QList<CutEntry>{cut(A, o, 1, 2600, QDateTime(Day, QTime(23, 59, 59, 999))),
                               cut(A, o, 2, 850, QDateTime(Day.addDays(1), QTime(0, 0))),
                               cut(A, o, 3, 1200, QDateTime(Day.addDays(1), QTime(3, 30))),
                               cut(A, o, 3, 1200, QDateTime(Day, QTime(22, 0))),
                               cut(A, o, 1, 2600, QDateTime(Day.addDays(2), QTime(0, 0)))}
            << QList<PositionSize>{} << Day.addDays(1);
        // Position 3 was cut at 1300 where the job says 1200, and position 9 is not in the job.
        // Order 999999 has its size stored, but the order is deleted, so its cut still counts as
        // one without a size.
        QTest::newRow("positions the job does not hold, a deleted order's sizes")
            << QList<CutEntry>{cut(A, o, 1, 2600, QTime(7, 5)), cut(A, o, 3, 1300, QTime(7, 6)),
                               cut(A, o, 9, 500, QTime(7, 7)), cut(A, u"999999"_qs, 1, 500, QTime(7, 8)),
                               cut(B, u"999999"_qs, 1, 500, QTime(7, 9))}
            << QList<PositionSize>{{u"999999"_qs, 1, 500, 400}} << Day;
        // Besides markup and SQL in the names, one order and one station differ from their
        // neighbours by a trailing space alone. Qt takes these as different names, while a plain
        // SQL comparison ignores trailing spaces.
        QTest::newRow("hostile and look-alike names")
            << QList<CutEntry>{cut(u"<script>alert(1)</script>"_qs, u"'; DROP TABLE CUTS; --"_qs, 1, 500, QTime(7, 5)),
                               cut(A, u"=HYPERLINK(\"x\")"_qs, 1, 500, QTime(7, 6)),
                               cut(A, u"\"><img src=x onerror=alert(1)>"_qs, 1, 500, QTime(7, 7)),
                               cut(A, o + u' ', 1, 2600, QTime(7, 8)),
                               cut(A, o, 1, 2600, QTime(7, 9)),
                               cut(A + u' ', o, 2, 850, QTime(7, 10)),
                               cut(A, QString(), 1, 500, QTime(7, 11))}
            << QList<PositionSize>{} << Day;
        // The order names differ only in character 301, and just the one ending in 2 is in the job
        // with a size. Names shortened to 300 characters would merge the two orders and give the
        // unsized cut an area. The station names differ in character 201 in the same way.
        QTest::newRow("long names alike for 300 characters")
            << QList<CutEntry>{cut(A, longName(u'1'), 1, 500, QTime(7, 5)), cut(A, longName(u'2'), 1, 500, QTime(7, 6)),
                               cut(A, longName(u'2'), 1, 500, QTime(7, 7)),
                               cut(QString(200, u'Л') + u'1', o, 1, 2600, QTime(7, 8)),
                               cut(QString(200, u'Л') + u'2', o, 1, 2600, QTime(7, 9))}
            << QList<PositionSize>{} << Day;
    }
    void groupedTotalsAreTheShiftReport()
    {
        QFETCH(QList<CutEntry>, cuts);
        QFETCH(QList<PositionSize>, deletedJob);
        QFETCH(QDate, to);
        fill(cuts, tableJob(), deletedJob);
        const ReportSpan span = reportSpan(Day, to);
        compareWithShiftReport(CutTotalsReader().read(m_database, span), span);
    }

    // A page left open reads only the rows written since its last refresh:
    // refreshed between batches of the same rows, it still agrees with the
    // report over every row so far, for the span asked and for another kept
    // beside it; a row whose insert commits after a later one's is waited
    // for and counted when it comes.
    void refreshesBetweenBatchesAreTheShiftReport_data() { groupedTotalsAreTheShiftReport_data(); }
    void refreshesBetweenBatchesAreTheShiftReport()
    {
        QFETCH(QList<CutEntry>, cuts);
        QFETCH(QList<PositionSize>, deletedJob);
        QFETCH(QDate, to);
        fill({}, tableJob(), deletedJob);
        const ReportSpan span = reportSpan(Day, to);
        const ReportSpan dayBefore = reportSpan(Day.addDays(-1), to);
        CutTotalsReader reader;
        const auto refresh = [&] {
            compareWithShiftReport(reader.read(m_database, span), span);
            if (!QTest::currentTestFailed())
                compareWithShiftReport(reader.read(m_database, dayBefore), dayBefore);
            return !QTest::currentTestFailed();
        };
        QVERIFY(refresh());
        for (qsizetype i = 0; i < cuts.size(); i += 2) {
            for (const CutEntry &entry : cuts.mid(i, 2))
                writeCutEntry(m_database, entry);
            QVERIFY(refresh());
        }

        // Another station's insert takes its id first and commits last.
        StationDatabase late;
        late.connect(m_folder->databasePath());
        auto open = std::make_unique<StationDatabase::Transaction>(late);
        writeCutEntry(late, cut(B, u"240117"_qs, 2, 850, QTime(6, 1)));
        writeCutEntry(m_database, cut(A, u"240117"_qs, 3, 1200, QTime(6, 2)));
        QVERIFY(refresh());
        open->commit();
        QVERIFY(refresh());
        const QList<QSqlRecord> ids =
            m_database.openQuery(u"select CUTSID from CUTS where CUT_TIME in (?, ?) order by CUT_TIME"_qs,
                                 {QDateTime(Day, QTime(6, 1)), QDateTime(Day, QTime(6, 2))});
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids[0].value(0).toLongLong() < ids[1].value(0).toLongLong());
    }

    // An id skipped below the highest seen holds reads back until its row
    // comes, or for ten minutes when it never does (a rolled-back insert).
    void gapInTheIdsIsWaitedForTenMinutes()
    {
        // The watch starts with 10 as the last id known, and see tells whether an id is new. Going
        // from 12 to 14 leaves 13 open, and from 14 to 16 leaves 15 open.
        CutIdWatch ids(10);
        for (qint64 id : {11, 12, 14, 16})
            QVERIFY(ids.see(id));
        QVERIFY(!ids.see(12));
        ids.endRead(0);
        QCOMPARE(ids.highest(), 16);
        // The low water is the last id with no open gap at or below it: 12 while 13 is missing,
        // then 14 once 13 has come and only 15 is left.
        QCOMPARE(ids.lowWater(), 12);
        QVERIFY(ids.see(13));
        QVERIFY(!ids.see(16));
        ids.endRead(1000);
        QCOMPARE(ids.lowWater(), 14);
        // The gap at 15 was first noted by the endRead at 0, so it is still open one millisecond
        // before GapLifetimeMs and given up exactly at it. The low water then jumps to 17, the
        // highest id seen.
        ids.endRead(CutIdWatch::GapLifetimeMs - 1);
        QCOMPARE(ids.lowWater(), 14);
        QVERIFY(ids.see(17));
        ids.endRead(CutIdWatch::GapLifetimeMs);
        QCOMPARE(ids.lowWater(), 17);
        // Once given up, an id no longer counts as new, even if its row should still turn up.
        QVERIFY(!ids.see(15));
    }

    // A generator moved on by a million (set by hand) is not waited for id
    // by id: only the ids just below the new row are.
    void jumpOfTheGeneratorIsNotWaitedForIdById()
    {
        CutIdWatch ids(10);
        QVERIFY(ids.see(1'000'011));
        ids.endRead(0);
        // The jump skips a million ids, 11 to 1000010, but only the top MaxWaitedIds of them stay
        // open. The low water lies one below the lowest of these: with a limit of 3, the ids
        // 1000008 to 1000010 would be open and the low water would be 1000007.
        QCOMPARE(ids.openGaps(), CutIdWatch::MaxWaitedIds);
        QCOMPARE(ids.lowWater(), 1'000'011 - CutIdWatch::MaxWaitedIds - 1);
        QVERIFY(ids.see(1'000'010));
    }

    // Another job imported between refreshes changes the areas even when
    // no cut was written.
    void newJobChangesTheAreasAtTheNextRefresh()
    {
        fill({cut(A, u"240117"_qs, 1, 2600, QTime(7, 0))}, SampleSizes);
        const ReportSpan span = reportSpan(Day, Day);
        CutTotalsReader reader;
        QCOMPARE(reader.read(m_database, span).report.total.unsizedCuts, 0);
        // Marks every order as deleted without touching the cuts. A reader that kept the sizes
        // from its first read would go on reporting the area of a position that is no longer
        // loaded.
        m_database.runStatement(u"UPDATE GRORDERS SET DATEDELETED = ?"_qs, {QDateTime(Day, QTime(8, 0))});
        const CutTotals totals = reader.read(m_database, span);
        QCOMPARE(totals.report.total.unsizedCuts, 1);
        compareWithShiftReport(totals, span);
    }

    // A database restored from a backup numbers its rows again from lower
    // ids: the page reads the span afresh instead of waiting above them.
    void restoredDatabaseIsReadAfresh()
    {
        fill({cut(A, u"240117"_qs, 1, 2600, QTime(7, 0)), cut(A, u"240117"_qs, 2, 850, QTime(7, 1)),
              cut(A, u"240117"_qs, 3, 1200, QTime(7, 2))},
             SampleSizes);
        const ReportSpan span = reportSpan(Day, Day);
        CutTotalsReader reader;
        QCOMPARE(reader.read(m_database, span).report.total.cut, 3);
        fill({}, SampleSizes);
        // The new row gets an id below those the reader has already seen. Reading only above its
        // old highest id, the reader would miss this row and keep the three deleted cuts in its
        // totals.
        m_database.runStatement(u"ALTER SEQUENCE GEN_CUTS_ID RESTART WITH 0"_qs);
        writeCutEntry(m_database, cut(B, u"240118"_qs, 1, 1800, QTime(8, 0)));
        compareWithShiftReport(reader.read(m_database, span), span);
    }

    // The page's line, chart, orders and CSV are the totals read: the chart
    // folds the report's hours onto the hours of the day.
    void pageShowsTheTotals()
    {
        const DashboardView view = buildDashboard(
            inputs({cut(A, u"240117"_qs, 1, 2600, QTime(7, 5)), cut(B, u"240117"_qs, 1, 2600, QTime(7, 6)),
                    cut(A, u"240117"_qs, 2, 850, QTime(7, 7)), cut(A, u"240117"_qs, 3, 1300, QTime(9, 8)),
                    cut(A, u"999999"_qs, 1, 500, QTime(9, 9))},
                   {presence(A, 0), presence(u"Линия 3"_qs, 0)}));
        // The line is its stations' sum: the position both cut is two pieces.
        QCOMPARE(view.line.pieces, 5);
        QCOMPARE(view.line.piecesWithoutSize, 2);
        QVERIFY(qFuzzyCompare(view.line.squareMetres, 2 * 2.6 * 0.915 + 0.85 * 0.52));
        const QJsonObject data = parsed(dashboardJson(view, 0));
        QCOMPARE(data[u"line"_qs][u"area"_qs].toString(), u"5,20"_qs);
        QCOMPARE(data[u"total"_qs][u"area"_qs].toString(), u"2,82"_qs);
        QCOMPARE(data[u"orders"_qs][0][u"area"_qs].toString(), u"2,82"_qs);
        QCOMPARE(data[u"orders"_qs][1][u"area"_qs].toString(), u"0,00"_qs);
        QList<int> hours(24, 0);
        hours[7] = 2;
        hours[9] = 2;
        QCOMPARE(view.cutsPerHour, hours);
        QCOMPARE(data[u"stations"_qs].toArray().size(), 2);
        QCOMPARE(data[u"stations"_qs][1][u"pieces"_qs].toInt(), 1);
        QCOMPARE(data[u"cards"_qs][0][u"output"_qs][u"pieces"_qs].toInt(), 4);
        QCOMPARE(data[u"cards"_qs][1][u"lastCut"_qs].toString(), QString());
        QCOMPARE(ordersCsv(view), reportCsv(view.report));
    }

    // Each card counts its own station's cuts of the order that station has
    // loaded, names that station's job, and tells how long it has stood;
    // the line is the stations' sum, and the day's table has each one's
    // idle time. Read through the page's own source from a real database
    // holding both stations' rows, idle after the default five minutes.
    void cardsCountEachStationsOwnCuts_data()
    {
        QTest::addColumn<QList<CutEntry>>("cuts");
        QTest::addColumn<QList<StationPresence>>("rows");
        QTest::addColumn<QString>("silentStation");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("linePieces");
        QTest::addColumn<QString>("tableIdle");

        // Station 1 cut the order whole half an hour ago; station 2 cut 8 to
        // 24 of it, the last seven and a half minutes ago, and counts the
        // whole order as cut.
        const QList<CutEntry> measured = cutsAgo(S1, SourceA, 1, 24, 1800) + cutsAgo(S2, SourceA, 8, 24, 450);
        const QList<StationPresence> measuredRows = {
            reportedRow(S1, u"/jobs/Смена 1/240117.txt"_qs, Order, SourceA, 24),
            reportedRow(S2, u"/jobs/Смена 2/240118.txt"_qs, Order, SourceA, 24)};
        QTest::newRow("second station: its own 17 cuts, not the order's 24")
            << measured << measuredRows << QString() << S2 << u"Смена 2"_qs << u"Порезано 17 из 24"_qs << u"idle"_qs
            << u"Простой 7 мин"_qs << 41 << u"7 мин"_qs;
        QTest::newRow("first station: its order done, standing is no idle")
            << measured << measuredRows << QString() << S1 << u"Смена 1"_qs << u"Порезано 24 из 24"_qs << u"done"_qs
            << u"Заказ 240117 порезан полностью"_qs << 41 << u"0 мин"_qs;

        // One station, another job's order of the same name: its first three
        // positions now, after the other job's whole order an hour ago (the
        // 58 minutes between are idle).
        QTest::newRow("another job's order of the same name")
            << cutsAgo(S1, SourceA, 1, 24, 3600) + cutsAgo(S1, SourceB, 1, 3, 60)
            << QList<StationPresence>{reportedRow(S1, u"/jobs/Смена 3/240117.txt"_qs, Order, SourceB, 3)} << QString()
            << S1 << u"Смена 3"_qs << u"Порезано 3 из 24"_qs << u"cutting"_qs << QString() << 27 << u"58 мин"_qs;

        const QList<StationPresence> one = {reportedRow(S1, u"/jobs/Смена 1/240117.txt"_qs, Order, SourceA, 3)};
        QTest::newRow("idle below the threshold")
            << cutsAgo(S1, SourceA, 1, 3, 210) << one << QString() << S1 << u"Смена 1"_qs << u"Порезано 3 из 24"_qs
            << u"cutting"_qs << QString() << 3 << u"0 мин"_qs;
        QTest::newRow("idle above the threshold")
            << cutsAgo(S1, SourceA, 1, 3, 450) << one << QString() << S1 << u"Смена 1"_qs << u"Порезано 3 из 24"_qs
            << u"idle"_qs << u"Простой 7 мин"_qs << 3 << u"7 мин"_qs;
        // Ten minutes between the first two cuts, a minute between the others.
        QTest::newRow("gaps between cuts in the day's table")
            << QList<CutEntry>{cutAgo(S1, SourceA, 1, 900), cutAgo(S1, SourceA, 2, 300), cutAgo(S1, SourceA, 3, 240),
                               cutAgo(S1, SourceA, 4, 200)}
            << one << QString() << S1 << u"Смена 1"_qs << u"Порезано 4 из 24"_qs << u"cutting"_qs << QString() << 4
            << u"10 мин"_qs;
        // A station that just loaded its next order stands since its last
        // cut of the one before.
        QTest::newRow("next order loaded, none of it cut")
            << cutsAgo(S1, SourceA, 1, 24, 480)
            << QList<StationPresence>{reportedRow(S1, u"/jobs/Смена 1/240117.txt"_qs, u"240118"_qs, SourceB, 0)}
            << QString() << S1 << u"Смена 1"_qs << u"Порезано 0 из 24"_qs << u"idle"_qs << u"Простой 8 мин"_qs << 24
            << u"8 мин"_qs;
        QTest::newRow("no job") << QList<CutEntry>{}
                                << QList<StationPresence>{reportedRow(S1, QString(), QString(), QString(), 0)}
                                << QString() << S1 << QString() << QString() << u"nojob"_qs
                                << u"Задание не загружено"_qs << 0 << QString();
        QTest::newRow("silent station") << cutsAgo(S1, SourceA, 1, 3, 900) << one << S1 << S1 << u"Смена 1"_qs
                                        << u"Порезано 3 из 24"_qs << u"silent"_qs << u"Станция молчит с "_qs << 3
                                        << u"0 мин"_qs;
    }
    void cardsCountEachStationsOwnCuts()
    {
        QFETCH(QList<CutEntry>, cuts);
        QFETCH(QList<StationPresence>, rows);
        QFETCH(QString, silentStation);
        QFETCH(QString, station);
        QFETCH(QString, job);
        QFETCH(QString, progress);
        QFETCH(QString, state);
        QFETCH(QString, note);
        QFETCH(int, linePieces);
        QFETCH(QString, tableIdle);
        fill(cuts, {});
        m_database.runStatement(u"DELETE FROM STATIONS"_qs);
        for (const StationPresence &row : rows)
            writeStationPresence(m_database, row);
        m_database.runStatement(
            u"UPDATE STATIONS SET REPORTED_AT = dateadd(-1 hour to current_timestamp) WHERE STATION = ?"_qs,
            {silentStation});

        DashboardSource source(DatabaseLocation{m_folder->databasePath()}, QString());
        const QDate today = QDate::currentDate();
        const DashboardSource::Answer answer = source.read(today.addDays(-1), today);
        QVERIFY2(answer.view, qPrintable(answer.failure));
        const QJsonObject data = parsed(dashboardJson(*answer.view, answer.queries));
        QJsonObject card;
        for (const QJsonValue &candidate : data[u"cards"_qs].toArray()) {
            if (candidate[u"name"_qs].toString() == station)
                card = candidate.toObject();
        }
        QCOMPARE(card[u"job"_qs].toString(), job);
        QCOMPARE(card[u"progress"_qs].toString(), progress);
        QCOMPARE(card[u"state"_qs].toString(), state);
        if (note.endsWith(u' '))
            QVERIFY2(card[u"note"_qs].toString().startsWith(note), qPrintable(card[u"note"_qs].toString()));
        else
            QCOMPARE(card[u"note"_qs].toString(), note);
        QCOMPARE(data[u"line"_qs][u"pieces"_qs].toInt(), linePieces);
        int stationsPieces = 0;
        QString idle;
        for (const QJsonValue &row : data[u"stations"_qs].toArray()) {
            stationsPieces += row[u"pieces"_qs].toInt();
            if (row[u"name"_qs].toString() == station)
                idle = row[u"idle"_qs].toString();
        }
        QCOMPARE(stationsPieces, linePieces);
        QCOMPARE(idle, tableIdle);
    }

    // The installer's idle minutes: a whole number from 1 to a day, five
    // when not set.
    void idleMinutesSettingIsReadAsTheGuideSays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes"); // 0: refused
        QTest::newRow("not set") << QString() << 5;
        QTest::newRow("ten") << u" 10 "_qs << 10;
        QTest::newRow("a day") << u"1440"_qs << 1440;
        QTest::newRow("zero") << u"0"_qs << 0;
        QTest::newRow("more than a day") << u"1441"_qs << 0;
        QTest::newRow("decimal") << u"2,5"_qs << 0;
        QTest::newRow("words") << u"five"_qs << 0;
    }
    void idleMinutesSettingIsReadAsTheGuideSays()
    {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        QCOMPARE(idleMinutesSetting(text).value_or(0), minutes);
    }

    // A station whose last report is 30 s old shows as silent; its card
    // still shows what it last said, and its last cut of the span.
    void stationSilentForThirtySecondsShowsAsSuch_data()
    {
        QTest::addColumn<qint64>("silentMs");
        QTest::addColumn<bool>("silent");
        QTest::newRow("just reported") << qint64(0) << false;
        // These two rows pin the limit to the millisecond: 29999 is not yet silent, 30000 is.
        QTest::newRow("a heartbeat late") << qint64(29999) << false;
        QTest::newRow("thirty seconds") << qint64(30000) << true;
        QTest::newRow("an hour") << qint64(3600000) << true;
    }
    void stationSilentForThirtySecondsShowsAsSuch()
    {
        QFETCH(qint64, silentMs);
        QFETCH(bool, silent);
        const DashboardView view =
            buildDashboard(inputs({cut(A, u"240117"_qs, 1, 2600, QTime(7, 5))}, {presence(A, silentMs)}));
        const QJsonObject card = parsed(dashboardJson(view, 0))[u"cards"_qs].toArray().first().toObject();
        QCOMPARE(card[u"silent"_qs].toBool(), silent);
        QCOMPARE(card[u"progress"_qs].toString(), u"Порезано 1 из 4"_qs);
        // The last cut comes from the cut record, at 07:05, and not from the time of the report,
        // which is 09:00.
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
        // This name already contains entities and a written-out escape as plain characters, so a
        // step that escaped or decoded once too often would change it.
        QTest::newRow("entity") << u"&lt;b&gt; & \\u003c"_qs;
        QTest::newRow("formula") << u"=HYPERLINK(\"http://x\")"_qs;
    }
    void hostileNamesStayText()
    {
        QFETCH(QString, name);
        // The same name is put everywhere a station or job file can bring one in: station, order
        // and failure text, and both names of the cut.
        ReportedPresence reported = presence(name, 0);
        reported.presence.orderName = name;
        reported.presence.failure = name;
        const DashboardView view = buildDashboard(inputs({cut(name, name, 1, 2600, QTime(7, 5))}, {reported}));
        const QByteArray json = dashboardJson(view, 0);
        // The characters may not occur even inside a string. The comparisons below then show that
        // the parsed names are whole, so they were escaped and not removed.
        for (char markup : {'<', '>', '&'})
            QVERIFY2(!json.contains(markup), json.constData());
        const QJsonObject data = parsed(json);
        const QJsonObject card = data[u"cards"_qs].toArray().first().toObject();
        QCOMPARE(card[u"name"_qs].toString(), name);
        QCOMPARE(card[u"order"_qs].toString(), name);
        QCOMPARE(card[u"failure"_qs].toString(), name);
        QCOMPARE(card[u"output"_qs][u"pieces"_qs].toInt(), 1);
        QCOMPARE(data[u"orders"_qs].toArray().first()[u"name"_qs].toString(), name);
        // Writes the name as a table of one cell and strips what csvTable puts around it, so the
        // orders CSV is searched for the cell exactly as csvTable writes it.
        QVERIFY(ordersCsv(view).contains(csvTable({{name}}).mid(3).chopped(2)));
        QVERIFY(!parsed(dashboardErrorJson(name)).isEmpty());
        QVERIFY(!dashboardErrorJson(name).contains('<'));
    }

    // A code finds its piece among the stations' cuts by its digests; the
    // loaded job's label row is the copy's, by the rows' keys. A code whose
    // station, order content or position was never cut finds nothing.
    void pieceIsFoundFromItsCode_data()
    {
        QTest::addColumn<QString>("station"); // of the code
        QTest::addColumn<QString>("source");  // empty: the loaded order's
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("copy");
        QTest::addColumn<int>("cuts"); // -1: not found
        QTest::addColumn<QString>("sticker");
        QTest::addColumn<bool>("jobLoaded");
        QTest::newRow("first copy, cut twice") << S1 << QString() << 1 << 1 << 2 << u"<b>Ряд 1</b>"_qs << true;
        QTest::newRow("second copy") << S1 << QString() << 1 << 2 << 2 << u"Ряд 2"_qs << true;
        QTest::newRow("copy beyond the label rows") << S1 << QString() << 1 << 3 << 2 << QString() << true;
        QTest::newRow("skipped position") << S1 << QString() << 2 << 1 << 1 << u"Поз 2"_qs << true;
        QTest::newRow("same order name at another station, job replaced")
            << S2 << OtherSource << 1 << 1 << 1 << QString() << false;
        QTest::newRow("order of other content at the station")
            << S1 << OtherSource << 1 << 1 << -1 << QString() << false;
        QTest::newRow("position never cut") << S1 << QString() << 5 << 1 << -1 << QString() << false;
        QTest::newRow("station of another plant") << u"Чужой"_qs << QString() << 1 << 1 << -1 << QString() << false;
        QTest::newRow("booked broken at a station gone from the plant")
            << Gone << GoneSource << 3 << 1 << 1 << QString() << false;
    }
    void pieceIsFoundFromItsCode()
    {
        QFETCH(QString, station);
        QFETCH(QString, source);
        QFETCH(int, position);
        QFETCH(int, copy);
        QFETCH(int, cuts);
        QFETCH(QString, sticker);
        QFETCH(bool, jobLoaded);
        const QString loaded = pieceFixture();
        const PieceIdentity asked = piece(station, source.isEmpty() ? loaded : source, position, copy);
        const std::optional<ParsedPieceCode> code = parsePieceCode(pieceCode(asked));
        QVERIFY(code);
        const std::optional<PieceRecord> found = findPiece(m_database, *code);
        QCOMPARE(found.has_value(), cuts >= 0);
        if (!found)
            return;
        QCOMPARE(found->identity, asked);
        QCOMPARE(found->cuts.size(), cuts);
        QCOMPARE(found->jobLoaded, jobLoaded);
        QCOMPARE(found->stickerFields.value(0), sticker);
        QCOMPARE(found->broken.has_value(), station == Gone);
        const QByteArray page = piecePage(*found);
        QVERIFY(page.contains(pieceCode(asked).toUtf8()));
        QVERIFY2(!page.contains("<b>Ряд"), page.constData());
        if (!sticker.isEmpty())
            QVERIFY(page.contains(sticker.toHtmlEscaped().toUtf8()));
    }

    // A broken piece leads to its remake and the remake's cut; the remake's
    // own code leads back to the piece it replaces.
    void brokenPieceLeadsToItsRemakeAndBack()
    {
        const QString loaded = pieceFixture();
        const PieceIdentity original = piece(S1, loaded, 1, 2);
        QVERIFY(writeBrokenPiece(m_database,
                                 broken(original, Order, 2600, 915, u"Скол кромки"_qs, QDateTime(Day, QTime(10, 0)))));
        // A "%1" in a name stays text, wherever arg() meets it.
        const QString remakeOrder = u"%1-П1"_qs;
        setRemake(m_database, pieceCode(original), remakeOrder, 1);
        const QString remakeSource = QString(64, u'd');
        writeCutEntry(m_database, {QDateTime(Day, QTime(11, 0)), S2, remakeOrder, 1, 2600, 0, PositionOutcome::Cut, 1,
                                   remakeSource});

        const std::optional<PieceRecord> piece = findPiece(m_database, *parsePieceCode(pieceCode(original)));
        QVERIFY(piece && piece->broken);
        QCOMPARE(piece->broken->reason, u"Скол кромки"_qs);
        QCOMPARE(piece->broken->remakeOrder, remakeOrder);
        QCOMPARE(piece->cuts.size(), 2);
        QCOMPARE(piece->remakeCuts.size(), 1);
        QCOMPARE(piece->remakeCuts.first().station, S2);
        QCOMPARE(piece->stickerFields.value(0), u"Ряд 2"_qs);
        const QString page = QString::fromUtf8(piecePage(*piece));
        for (const QString &said : {u"Бой: Скол кромки"_qs, u"Отправлена на переделку: заказ «%1-П1», позиция 1"_qs,
                                    u"Переделка порезана"_qs})
            QVERIFY2(page.contains(said), qPrintable(page));

        const std::optional<PieceRecord> remake =
            findPiece(m_database, *parsePieceCode(pieceCode({S2, remakeSource, 1, 1})));
        QVERIFY(remake && remake->remakeOf);
        QCOMPARE(remake->remakeOf->pieceCode, pieceCode(original));
        QVERIFY(piecePage(*remake).contains(QByteArray("href=\"/piece/" + pieceCode(original).toUtf8() + '"')));
    }

    // Pieces booked broken in the span count to the station that cut them,
    // on its card, in the day's table (a station with no cut in the span
    // included), on the line and in the CSV, with the reasons split; a piece
    // booked the day before stays out.
    void brokenPiecesCountPerStation()
    {
        const QString loaded = pieceFixture();
        const QDateTime morning(Day, QTime(10, 0));
        for (const BrokenPiece &booked :
             {broken(piece(S1, loaded, 1, 1), Order, 2600, 915, u"Скол кромки"_qs, morning),
              broken(piece(S1, loaded, 1, 2), Order, 2600, 0, u"Трещина"_qs, morning.addSecs(60)),
              broken(piece(S2, OtherSource, 1), Order, 2000, 1000, u"Скол кромки"_qs, morning.addSecs(120)),
              broken(piece(S2, OtherSource, 2), Order, 2000, 1000, u"Царапина"_qs, morning.addDays(-1))})
            QVERIFY(writeBrokenPiece(m_database, booked));
        DashboardSource source(DatabaseLocation{m_folder->databasePath(), false}, QString());
        const DashboardSource::Answer answer = source.read(Day, Day);
        QVERIFY2(answer.view, qPrintable(source.lastReason()));
        const QJsonObject data = parsed(dashboardJson(*answer.view, 0));

        const QJsonObject line = data[u"lineBroken"_qs].toObject();
        QCOMPARE(line[u"pieces"_qs].toInt(), 4); // with the gone station's piece of 07:05
        QCOMPARE(line[u"area"_qs].toString(), u"4,38"_qs);
        QCOMPARE(line[u"withoutSize"_qs].toInt(), 2);
        QCOMPARE(line[u"reasons"_qs].toArray(),
                 QJsonArray({QJsonObject{{u"reason"_qs, u"Скол кромки"_qs}, {u"pieces"_qs, 2}},
                             QJsonObject{{u"reason"_qs, u"Трещина"_qs}, {u"pieces"_qs, 2}}}));
        QHash<QString, QJsonObject> rows;
        for (const QJsonValue &row : data[u"stations"_qs].toArray())
            rows.insert(row[u"name"_qs].toString(), row[u"broken"_qs].toObject());
        QCOMPARE(rows.value(S1)[u"pieces"_qs].toInt(), 2);
        QCOMPARE(rows.value(S1)[u"area"_qs].toString(), u"2,38"_qs);
        QCOMPARE(rows.value(S2)[u"pieces"_qs].toInt(), 1);
        QCOMPARE(rows.value(Gone)[u"pieces"_qs].toInt(), 1);
        for (const QJsonValue &card : data[u"cards"_qs].toArray()) {
            if (card[u"name"_qs].toString() == S2)
                QCOMPARE(card[u"broken"_qs][u"area"_qs].toString(), u"2,00"_qs);
        }
        // The page's CSV is Varmet --report's for the day, breakage table and all.
        QCOMPARE(ordersCsv(*answer.view), reportCsv(readShiftReport(m_database, reportSpan(Day, Day))));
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
        // Only the start is given, so the end falls back to today, which the test passes in as
        // Day.
        QTest::newRow("russian") << u"from=01.01.2024"_qs << QDate(2024, 1, 1) << Day << false;
        QTest::newRow("backwards") << u"from=2024-01-31&to=2024-01-01"_qs << QDate(2024, 1, 1) << QDate(2024, 1, 31)
                                   << false;
        // The dates in this row are placeholders, since a refused query is checked only for its
        // problem text.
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
