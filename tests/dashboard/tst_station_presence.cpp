#include "core/station_error.h"
#include "database/station_database.h"
#include "database/station_presence.h"
#include "database/station_presence_writer.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

StationPresence cutting(int cut)
{
    return {u"Линия 1"_qs,
            u"/jobs/240117.txt"_qs,
            u"240117"_qs,
            cut + 1,
            850,
            cut,
            4,
            u"Порезано %1 из 4"_qs.arg(cut),
            u"answering"_qs,
            QString(),
            u"9f2c41d0"_qs};
}

// None yet while a read meets the writer's thread changing the table: the
// caller asks again.
QList<StationPresence> rows(StationDatabase &database)
{
    QList<StationPresence> presences;
    try {
        for (const ReportedPresence &reported : readStationPresences(database))
            presences << reported.presence;
    } catch (const StationError &error) {
        qWarning("%s", qPrintable(error.message()));
        return {};
    }
    return presences;
}

} // namespace

class StationPresenceTest : public QObject
{
    Q_OBJECT
    VirtualClock m_clock;

private slots:
    // A database made before the table, or before its order's source, gets
    // it at the first write; each change is one row rewritten on the
    // writer's thread once the event loop runs, never a second row.
    void writesItsOneRowWhenItChanges_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("no table") << u"DROP TABLE STATIONS;"_qs;
        QTest::newRow("no order source") << u"ALTER TABLE STATIONS DROP ORDER_SOURCE;"_qs;
    }
    void writesItsOneRowWhenItChanges()
    {
        QFETCH(QString, before);
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        folder.isql(before + u"\ncommit;"_qs);
        StationDatabase database;
        database.connect(folder.databasePath());
        QCOMPARE(readStationPresences(database).size(), 0);

        StationPresence now = cutting(0);
        int looks = 0;
        StationPresenceWriter writer(database, [&] {
            ++looks;
            return now;
        });
        writer.lookAgain();
        writer.lookAgain();
        QCOMPARE(looks, 0); // nothing during the caller's step
        QTRY_COMPARE(rows(database), QList<StationPresence>{cutting(0)});

        now = cutting(1);
        writer.lookAgain();
        QTRY_COMPARE(rows(database), QList<StationPresence>{cutting(1)});
        QCOMPARE(looks, 2);
    }

    // Unchanged, the row is rewritten every ten seconds all the same, so the
    // office tells a quiet station from a silent one.
    void rewritesTheRowEveryTenSeconds()
    {
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        StationDatabase database;
        database.connect(folder.databasePath());
        int looks = 0;
        StationPresenceWriter writer(database, [&looks] {
            ++looks;
            return cutting(2);
        });
        m_clock.advance(StationPresenceWriter::ReportEveryMs);
        QTRY_COMPARE(rows(database), QList<StationPresence>{cutting(2)});
        database.runStatement(u"UPDATE STATIONS SET PROGRESS = 'stale'"_qs);
        m_clock.advance(StationPresenceWriter::ReportEveryMs - 1);
        QCOMPARE(looks, 1);
        QCOMPARE(rows(database).first().progress, u"stale"_qs);
        m_clock.advance(1);
        QTRY_COMPARE(rows(database), QList<StationPresence>{cutting(2)});
    }

    // A write the database refuses costs the caller nothing: no exception,
    // a signal with the reason, and the next look writes once it can.
    void failedWriteIsRetriedWithoutStoppingAnyone()
    {
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        StationDatabase database;
        database.connect(folder.databasePath());
        StationPresence now = cutting(1);
        now.station = QString(300, u'Ж'); // longer than the column
        StationPresenceWriter writer(database, [&] { return now; });
        QSignalSpy failed(&writer, &StationPresenceWriter::writeFailed);
        writer.lookAgain();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(rows(database).size(), 0);

        now.station = u"Линия 1"_qs;
        m_clock.advance(StationPresenceWriter::ReportEveryMs);
        QTRY_COMPARE(rows(database), QList<StationPresence>{cutting(1)});
        QCOMPARE(failed.size(), 1);
    }

    // A write the database holds up (another transaction has the row) gets
    // no pile of writes behind it: the looks and beats meanwhile come to one
    // write of the newest look once the database answers.
    void aHeldWriteGetsNoPileBehindIt()
    {
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        StationDatabase database;
        database.connect(folder.databasePath());
        writeStationPresence(database, cutting(0));
        StationDatabase other;
        other.connect(folder.databasePath());
        std::optional<StationDatabase::Transaction> holding;
        holding.emplace(other);
        other.runStatement(u"UPDATE STATIONS SET PROGRESS = 'held'"_qs);

        StationPresence now = cutting(1);
        int looks = 0;
        StationPresenceWriter writer(database, [&] {
            ++looks;
            return now;
        });
        writer.lookAgain();
        QTRY_COMPARE(looks, 1);
        for (int cut = 2; cut <= 4; ++cut) {
            now = cutting(cut);
            writer.lookAgain();
            m_clock.advance(StationPresenceWriter::ReportEveryMs);
        }
        QCOMPARE(looks, 1);
        QCOMPARE(rows(database), QList<StationPresence>{cutting(0)});

        holding.reset();
        QTRY_COMPARE(rows(database), QList<StationPresence>{cutting(4)});
        QCOMPARE(looks, 2);
    }
};

QTEST_GUILESS_MAIN(StationPresenceTest)
#include "tst_station_presence.moc"
