#include "core/event_log.h"
#include "database/cut_record.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "recorded_station.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"
#include "workflow/production_record.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The record's tables and the job file kept with the orders, as a database
// made before the record had none of them.
const QStringList DropRecord{QStringLiteral("DROP TRIGGER CUTS_BI"), QStringLiteral("DROP TABLE CUTS"),
                             QStringLiteral("DROP GENERATOR GEN_CUTS_ID"), QStringLiteral("DROP TABLE JOB_SOURCE")};

QStringList outcomes(StationDatabase &database)
{
    QStringList seen;
    const QDateTime all = QDateTime::currentDateTime();
    for (const CutEntry &entry : readCutEntries(database, all.addDays(-1), all.addDays(1)))
        seen << QString::number(entry.positionNum) +
                    (entry.outcome == PositionOutcome::Cut ? QStringLiteral(" cut ") : QStringLiteral(" skipped ")) +
                    QString::number(entry.axisTenths);
    return seen;
}

} // namespace

class ProductionRecordTest : public QObject
{
    Q_OBJECT
    VirtualClock m_clock;

    struct Station
    {
        TempStation folder;
        QTemporaryDir jobs;
        StationDatabase database;
        StationSettings settings;
        QString jobFile;
    };

    // A station folder with ORD1 (1000, 1234.5, 800 and 2000 mm) to import;
    // withoutRecord makes its database as it was before the record's tables.
    static std::unique_ptr<Station> station(bool withoutRecord = false)
    {
        auto s = std::make_unique<Station>();
        if (!s->folder.isValid())
            qFatal("%s", qPrintable(s->folder.error()));
        s->jobFile = writeJob(s->jobs.path(), QStringLiteral("ORD1"), {1000, 1234.5, 800, 2000});
        s->folder.writeIni(QStringLiteral("[MAIN]\r\narm=Станок 2\r\nsmeschenie=0\r\n"));
        s->database.connect(s->folder.databasePath());
        if (withoutRecord) {
            for (const QString &statement : DropRecord)
                s->database.runStatement(statement);
        }
        loadStationSettings(s->database, s->settings);
        s->settings.printStickers = false;
        return s;
    }

private slots:
    // Cuts by the machine, a skip by the operator, a cut taken on by the
    // operator's Next; then the station ends and starts again, and the order
    // goes on at its first uncut position, also after the job is imported
    // again, until the notice says it is all cut.
    void cutsSurviveARestartAndAReimport()
    {
        const auto s = station();
        {
            RecordedStation first(s->database, s->settings, s->folder.dir(), s->jobFile);
            first.pressJobButton();
            QCOMPARE(first.messages.errors, QStringList());
            QCOMPARE(first.workflow.session.currentIndex(), 0);
            QCOMPARE(first.progress, QStringLiteral("Порезано 0 из 4"));

            first.cutPiece(10003);
            QCOMPARE(first.workflow.session.currentIndex(), 1);
            first.pressNext(); // position 2 left uncut
            first.tick(Material, 7998);
            first.report(SawOut, 7998); // the operator is quicker than the poll
            first.pressNext();
            QCOMPARE(first.workflow.session.currentIndex(), 3);
            first.tick(SawOut, 20001); // the monitor's own advance: nothing cut twice

            QCOMPARE(first.cutIndexes(), QList<int>({0, 2}));
            QCOMPARE(first.progress, QStringLiteral("Порезано 2 из 4"));
            QCOMPARE(first.messages.total(), 0);
        }
        QCOMPARE(outcomes(s->database), QStringList({QStringLiteral("1 cut 10003"), QStringLiteral("2 skipped 10003"),
                                                     QStringLiteral("3 cut 7998")}));

        // The start-up: nothing chosen and nothing sent until the operator
        // chooses the order.
        RecordedStation again(s->database, s->settings, s->folder.dir(), s->jobFile);
        again.workflow.record.prepare();
        again.workflow.jobs.showStoredJob();
        QCOMPARE(again.workflow.session.orders().size(), 1);
        QVERIFY(again.workflow.session.positions().isEmpty());
        QVERIFY(again.link.writes.isEmpty());
        QCOMPARE(again.workflow.session.jobFile(), s->jobFile);

        again.chooseOrder(0);
        QCOMPARE(again.messages.errors, QStringList());
        QCOMPARE(again.workflow.session.currentIndex(), 1);
        QCOMPARE(again.cutIndexes(), QList<int>({0, 2}));

        again.pressJobButton();
        QCOMPARE(again.workflow.session.currentIndex(), 1);
        QCOMPARE(again.cutIndexes(), QList<int>({0, 2}));
        QVERIFY(again.orderDone.isEmpty());

        again.cutPiece(12345);
        again.pressNext(); // position 3, cut before
        again.cutPiece(20000);
        QCOMPARE(again.cutIndexes(), QList<int>({0, 1, 2, 3}));
        QCOMPARE(again.progress, QStringLiteral("Порезано 4 из 4"));
        QCOMPARE(again.orderDone, QStringLiteral("Заказ ORD1 порезан полностью"));
        QCOMPARE(again.messages.total(), 0);

        const QDateTime now = QDateTime::currentDateTime();
        // The last cut's write, on the record's own thread.
        QTRY_COMPARE(readCutEntries(s->database, now.addDays(-1), now.addDays(1)).size(), 7);
        const QList<CutEntry> entries = readCutEntries(s->database, now.addDays(-1), now.addDays(1));
        QCOMPARE(entries.first().station, QStringLiteral("Станок 2"));
        QCOMPARE(entries.first().orderName, QStringLiteral("ORD1"));
        QCOMPARE(entries.first().orderPositions, 4);
    }

    // A database made before the record: the start-up adds the tables, and
    // cuts go in as on a new one.
    void aDatabaseFromBeforeTheRecord()
    {
        const auto s = station(true);
        RecordedStation rig(s->database, s->settings, s->folder.dir(), s->jobFile);
        rig.workflow.record.prepare();
        rig.workflow.jobs.showStoredJob();
        QCOMPARE(rig.messages.total(), 0);
        rig.pressJobButton();
        rig.cutPiece(10000);
        QCOMPARE(rig.messages.total(), 0);
        QTRY_COMPARE(outcomes(s->database), QStringList{QStringLiteral("1 cut 10000")});
    }

    // Writes the database refuses: traced each time and reported to the
    // station's failure notice, never as a box that would hold up the
    // advance; the machine still moves on, the marks still show what was
    // cut, and the cuts are written once the database takes them again.
    void aFailedWriteNeverHoldsUpTheCycle()
    {
        const auto s = station();
        RecordedStation rig(s->database, s->settings, s->folder.dir(), s->jobFile);
        rig.pressJobButton();
        QSignalSpy failing(&rig.workflow.record, &ProductionRecord::failing);
        QSignalSpy working(&rig.workflow.record, &ProductionRecord::working);
        s->database.runStatement(QStringLiteral("CREATE EXCEPTION CUTS_CLOSED 'The cut record is closed'"));
        s->database.runStatement(QStringLiteral("CREATE TRIGGER CUTS_CLOSED FOR CUTS ACTIVE BEFORE INSERT POSITION 1 "
                                                "AS BEGIN EXCEPTION CUTS_CLOSED; END"));

        rig.cutPiece(10000);
        QCOMPARE(rig.workflow.session.currentIndex(), 1);
        rig.cutPiece(12345);
        QCOMPARE(rig.workflow.session.currentIndex(), 2);
        QCOMPARE(rig.messages.total(), 0);
        QCOMPARE(rig.cutIndexes(), QList<int>({0, 1}));
        QTRY_VERIFY2(failing.size() >= 2, qPrintable(QString::number(failing.size())));
        for (const QList<QVariant> &failure : std::as_const(failing))
            QVERIFY2(failure.first().toString().contains(QStringLiteral("The cut record is closed")),
                     qPrintable(failure.first().toString()));
        QCOMPARE(rig.trace.lines().filter(QStringLiteral("Учёт резов не работает: ")).size(), failing.size());
        QVERIFY(rig.orderDone.isEmpty());
        QCOMPARE(working.size(), 0);

        s->database.runStatement(QStringLiteral("DROP TRIGGER CUTS_CLOSED"));
        m_clock.advance(CutRecordWriter::RetryEveryMs);
        QTRY_COMPARE(working.size(), 1);
        QCOMPARE(outcomes(s->database), QStringList({QStringLiteral("1 cut 10000"), QStringLiteral("2 cut 12345")}));
    }
};

QTEST_MAIN(ProductionRecordTest)
#include "tst_production_record.moc"
