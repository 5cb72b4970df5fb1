/*
 * Cuts a four-piece order in two sittings, with the first workflow destroyed before the second is
 * built. Both are given the same database, settings, station folder and simulator process, and the
 * second picks up the progress once its order is chosen. The simulator drives the cutting, so the
 * checks wait for counts to be reached instead of stepping through each cut. The shift report is
 * then built from the entries read back from the database.
 */
#include "database/cut_record.h"
#include "database/settings_store.h"
#include "database/shift_report.h"
#include "database/station_database.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"
#include "wired_workflow.h"

#include <QTemporaryDir>
#include <QTest>

// The record end to end against the axis simulator's automatic cycle: an
// order partly cut, the station ended and started again, the order chosen,
// the rest cut, and the report right.
class RecordResumeTest : public QObject
{
    Q_OBJECT
private slots:
    void orderFinishedAfterARestart()
    {
        // Locals are destroyed in reverse order, so the workflows declared further down go before
        // the database, settings and simulator they use, even when a failed check returns early.
        TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        SimulatorProcess simulator{{QStringLiteral("--auto"), QStringLiteral("--material-delay"), QStringLiteral("200"),
                                    QStringLiteral("--cut-delay"), QStringLiteral("300"), QStringLiteral("--saw-out"),
                                    QStringLiteral("800"), QStringLiteral("--motion-scale"), QStringLiteral("20")}};
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        QTemporaryDir jobs;
        const QString jobFile = writeJob(jobs.path(), QStringLiteral("ORD1"), {1000, 1234.5, 800, 2000});
        QVERIFY(!jobFile.isEmpty());
        StationDatabase database;
        database.connect(station.databasePath());
        StationSettings settings;
        loadStationSettings(database, settings);

        auto first = std::make_unique<WiredWorkflow>(database, settings, station.dir(), simulator.device(), jobFile);
        first->pressJobButton();
        QCOMPARE(first->messages.errors, QStringList());
        // The wait runs the event loop, so cutting goes on meanwhile; the count may have passed 2
        // when it is looked at, hence at least 2 here and below.
        QTRY_VERIFY_WITH_TIMEOUT(first->workflow.session.cutCount() >= 2, 30000);
        first.reset(); // the station ends

        // The start-up: the stored order listed, nothing chosen yet.
        auto again = std::make_unique<WiredWorkflow>(database, settings, station.dir(), simulator.device(), jobFile);
        again->workflow.record.prepare();
        again->workflow.jobs.showStoredJob();
        QCOMPARE(again->workflow.session.orders().size(), 1);
        QCOMPARE(again->workflow.session.cutCount(), 0);
        again->chooseOrder(0);
        const int resumedAt = again->workflow.session.currentIndex();
        QVERIFY2(resumedAt >= 2, qPrintable(QString::number(resumedAt)));
        // No position is skipped, so the cuts run unbroken from index 0: with indexes 0 and 1 cut,
        // the order resumes at index 2 and the count is 2.
        QCOMPARE(again->workflow.session.cutCount(), resumedAt);
        QTRY_COMPARE_WITH_TIMEOUT(again->workflow.session.cutCount(), 4, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(again->orderDone, QStringLiteral("Заказ ORD1 порезан полностью"), 5000);
        QCOMPARE(again->messages.total(), 0);
        again.reset(); // every cut written

        // A day either side keeps the cuts in range even if the run crosses midnight.
        const QDateTime now = QDateTime::currentDateTime();
        const ShiftReport report = summariseCuts(readCutEntries(database, now.addDays(-1), now.addDays(1)));
        QCOMPARE(report.orders.size(), 1);
        QCOMPARE(reportCells(report.orders.first()).mid(0, 4),
                 QStringList({QStringLiteral("ORD1"), QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("0")}));
    }
};

QTEST_MAIN(RecordResumeTest)
#include "tst_record_resume.moc"
