#include "database/cut_record.h"
#include "database/station_database.h"
#include "tests/support/temp_station.h"

#include <QTest>

#include <algorithm>

namespace {

const QDateTime Day = QDateTime(QDate(2024, 1, 17), QTime(7, 10));

CutEntry cut(const QString &order, const QString &fingerprint, int num, PositionOutcome outcome = PositionOutcome::Cut)
{
    return {Day.addSecs(num), u"Станок 1"_qs, order, num, 1000.0 + num, 10000 + num, outcome, 5, fingerprint};
}

QList<int> numbers(const QList<CutPosition> &positions)
{
    QList<int> nums;
    for (const CutPosition &position : positions)
        nums << position.num;
    std::sort(nums.begin(), nums.end());
    return nums;
}

QStringList fingerprintsRead(StationDatabase &database)
{
    QStringList seen;
    for (const CutEntry &entry : readCutEntries(database, Day.addDays(-1), Day.addDays(1)))
        seen << QString::number(entry.positionNum) + u' ' + entry.orderFingerprint;
    return seen;
}

} // namespace

class CutRecordTest : public QObject
{
    Q_OBJECT

private slots:
    // A remake or the next day's file may bring an order of the same name:
    // only cuts of the same content mark its rows; rows from before the
    // fingerprint (and cuts booked without one) still match by name.
    void cutPositionsMatchNameAndFingerprint_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<QList<int>>("cut");

        QTest::newRow("same content") << u"240117"_qs << u"aa11"_qs << QList<int>{1, 3};
        QTest::newRow("another content") << u"240117"_qs << u"bb22"_qs << QList<int>{2, 3};
        QTest::newRow("content never cut") << u"240117"_qs << u"cc33"_qs << QList<int>{3};
        QTest::newRow("no fingerprint") << u"240117"_qs << QString() << QList<int>{3};
        QTest::newRow("another order") << u"240118"_qs << u"aa11"_qs << QList<int>{4};
    }

    void cutPositionsMatchNameAndFingerprint()
    {
        QFETCH(QString, order);
        QFETCH(QString, fingerprint);
        QFETCH(QList<int>, cut);

        TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        StationDatabase database;
        database.connect(station.databasePath());
        ensureCutRecordTables(database);
        for (const CutEntry &entry :
             {::cut(u"240117"_qs, u"aa11"_qs, 1), ::cut(u"240117"_qs, u"bb22"_qs, 2), ::cut(u"240117"_qs, QString(), 3),
              ::cut(u"240118"_qs, u"aa11"_qs, 4), ::cut(u"240117"_qs, u"aa11"_qs, 5, PositionOutcome::Skipped)})
            writeCutEntry(database, entry);

        QCOMPARE(numbers(cutPositionsOf(database, order, fingerprint)), cut);
    }

    // A database whose record was made before the fingerprint keeps its rows
    // readable (the report command reads without altering it) and gets the
    // column at the station's start; its rows then match by name alone.
    void olderRecordGetsTheFingerprintColumn()
    {
        TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        const QString out = station.isql(
            u"DROP INDEX IX_CUTS_SOURCE; ALTER TABLE CUTS DROP ORDER_SOURCE; COMMIT; "
            u"INSERT INTO CUTS (CUT_TIME, STATION, ORDER_NAME, POSITION_NUM, TARGET_MM, AXIS_TENTHS, OUTCOME, "
            u"ORDER_POSITIONS) VALUES ('2024-01-17 07:10:01', 'Станок 1', '240117', 1, 1001, 10001, 'cut', 5); "
            u"COMMIT;"_qs);
        QVERIFY2(!out.contains(u"failed"_qs) && !out.contains(u"error"_qs, Qt::CaseInsensitive), qPrintable(out));

        StationDatabase database;
        database.connect(station.databasePath());
        QCOMPARE(fingerprintsRead(database), QStringList{u"1 "_qs});

        ensureCutRecordTables(database);
        ensureCutRecordTables(database); // a second start finds the column there
        writeCutEntry(database, cut(u"240117"_qs, u"aa11"_qs, 2));
        writeCutEntry(database, cut(u"240117"_qs, u"bb22"_qs, 3));

        QCOMPARE(fingerprintsRead(database), (QStringList{u"1 "_qs, u"2 aa11"_qs, u"3 bb22"_qs}));
        // Pieces are found by their code through an index, not a scan of the record.
        QCOMPARE(database.openQuery(u"select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'IX_CUTS_SOURCE'"_qs)
                     .value(0)
                     .value(0)
                     .toInt(),
                 1);
        QCOMPARE(numbers(cutPositionsOf(database, u"240117"_qs, u"aa11"_qs)), (QList<int>{1, 2}));
    }
};

QTEST_GUILESS_MAIN(CutRecordTest)
#include "tst_cut_record.moc"
