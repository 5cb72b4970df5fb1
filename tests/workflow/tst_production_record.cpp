#include "core/event_log.h"
#include "database/cut_record.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "record_job.h"
#include "recorded_station.h"
#include "sequencing_rig.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"
#include "workflow/production_record.h"
#include "workflow_widgets.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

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
        QString jobFile() const { return QDir(jobs.path()).filePath(QStringLiteral("ORD1.txt")); }
    };

    // A station folder; withoutRecord makes its database as it was before
    // the record's tables.
    static std::unique_ptr<Station> station(bool withoutRecord = false)
    {
        auto s = std::make_unique<Station>();
        if (!s->folder.isValid())
            qFatal("%s", qPrintable(s->folder.error()));
        writeFourPositionJob(s->jobs.path());
        s->folder.writeIni(QStringLiteral("[MAIN]\r\narm=Станок 2\r\nsmeschenie=0\r\n"));
        if (withoutRecord) {
            const QString out = s->folder.isql(QStringLiteral(
                "DROP TRIGGER CUTS_BI; DROP TABLE CUTS; DROP GENERATOR GEN_CUTS_ID; DROP TABLE JOB_SOURCE; COMMIT;"));
            if (out.contains(QStringLiteral("failed")))
                qFatal("%s", qPrintable(out));
        }
        s->database.connect(s->folder.databasePath(), QStringLiteral("plumbfox7"));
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
            RecordedStation first(s->database, s->settings, s->folder.dir(), s->jobFile());
            first.widgets.jobButton.click();
            QCOMPARE(first.messages.errors, QStringList());
            QCOMPARE(first.widgets.positionList.currentRow(), 0);
            QCOMPARE(first.widgets.orderProgress.text(), QStringLiteral("Порезано 0 из 4"));

            first.cutPiece(10003);
            QCOMPARE(first.widgets.positionList.currentRow(), 1);
            first.widgets.nextButton.click(); // position 2 left uncut
            first.tick(Material, 7998);
            first.state.machineInputs = SawOut; // the operator is quicker than the poll
            first.widgets.nextButton.click();
            QCOMPARE(first.widgets.positionList.currentRow(), 3);
            first.tick(SawOut, 20001); // the monitor's own advance: nothing cut twice

            QCOMPARE(first.markedRows(), QList<int>({0, 2}));
            QCOMPARE(first.widgets.positionList.item(0)->text(), QStringLiteral("01 1000"));
            QCOMPARE(first.widgets.orderProgress.text(), QStringLiteral("Порезано 2 из 4"));
            QCOMPARE(first.messages.total(), 0);
        }
        QCOMPARE(outcomes(s->database), QStringList({QStringLiteral("1 cut 10003"), QStringLiteral("2 skipped 10003"),
                                                     QStringLiteral("3 cut 7998")}));

        RecordedStation again(s->database, s->settings, s->folder.dir(), s->jobFile());
        again.workflow.jobs.showStoredJob();
        QCOMPARE(again.widgets.orderList.count(), 1);
        QCOMPARE(again.widgets.positionList.count(), 0);
        QVERIFY(again.link.writes.isEmpty());
        QCOMPARE(again.state.jobFilePath, s->jobFile());

        again.chooseOrder(0);
        QCOMPARE(again.messages.errors, QStringList());
        QCOMPARE(again.widgets.positionList.currentRow(), 1);
        QCOMPARE(again.markedRows(), QList<int>({0, 2}));

        again.widgets.jobButton.click();
        QCOMPARE(again.widgets.positionList.currentRow(), 1);
        QCOMPARE(again.markedRows(), QList<int>({0, 2}));
        QVERIFY(again.widgets.orderDoneNotice.text().isEmpty());

        again.cutPiece(12345);
        again.widgets.nextButton.click(); // position 3, cut before
        again.cutPiece(20000);
        QCOMPARE(again.markedRows(), QList<int>({0, 1, 2, 3}));
        QCOMPARE(again.widgets.orderProgress.text(), QStringLiteral("Порезано 4 из 4"));
        QCOMPARE(again.widgets.orderDoneNotice.text(), QStringLiteral("Заказ ORD1 порезан полностью"));
        QCOMPARE(again.messages.total(), 0);

        const QDateTime now = QDateTime::currentDateTime();
        const QList<CutEntry> entries = readCutEntries(s->database, now.addDays(-1), now.addDays(1));
        QCOMPARE(entries.size(), 7);
        QCOMPARE(entries.first().station, QStringLiteral("Станок 2"));
        QCOMPARE(entries.first().orderName, QStringLiteral("ORD1"));
        QCOMPARE(entries.first().orderPositions, 4);
    }

    // A database made before the record: the start-up adds the tables, and
    // cuts go in as on a new one.
    void aDatabaseFromBeforeTheRecord()
    {
        const auto s = station(true);
        RecordedStation rig(s->database, s->settings, s->folder.dir(), s->jobFile());
        rig.workflow.record.prepare();
        rig.workflow.jobs.showStoredJob();
        QCOMPARE(rig.messages.total(), 0);
        rig.widgets.jobButton.click();
        rig.cutPiece(10000);
        QCOMPARE(rig.messages.total(), 0);
        QCOMPARE(outcomes(s->database), QStringList{QStringLiteral("1 cut 10000")});
    }

    // A write the database refuses: traced each time, shown once under the
    // progress without a box that would hold up the advance, and the
    // machine still moves on.
    void aFailedWriteNeverHoldsUpTheCycle()
    {
        const auto s = station();
        RecordedStation rig(s->database, s->settings, s->folder.dir(), s->jobFile());
        rig.widgets.jobButton.click();
        s->database.runStatement(QStringLiteral("DROP TABLE CUTS"));

        rig.cutPiece(10000);
        QCOMPARE(rig.widgets.positionList.currentRow(), 1);
        rig.cutPiece(12345);
        QCOMPARE(rig.widgets.positionList.currentRow(), 2);
        QCOMPARE(rig.messages.total(), 0);
        QCOMPARE(rig.widgets.orderDoneNotice.text(), QStringLiteral("Учёт резов не работает"));
        QCOMPARE(rig.trace.lines().filter(QStringLiteral("Учёт резов не работает: ")).size(), 2);
        // The marks still show what was cut.
        QCOMPARE(rig.markedRows(), QList<int>({0, 1}));
    }
};

QTEST_MAIN(ProductionRecordTest)
#include "tst_production_record.moc"
