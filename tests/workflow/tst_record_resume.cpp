#include "app/shift_report.h"
#include "database/cut_record.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "record_job.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"
#include "wired_workflow.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

int markedCount(const QListWidget &list)
{
    int marked = 0;
    for (int row = 0; row < list.count(); ++row)
        marked += isMarkedCut(list.item(row)) ? 1 : 0;
    return marked;
}

} // namespace

// The record end to end against the axis simulator's automatic cycle: an
// order partly cut, the station ended and started again, the order chosen,
// the rest cut, and the report right.
class RecordResumeTest : public QObject
{
    Q_OBJECT
private slots:
    void orderFinishedAfterARestart()
    {
        TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        SimulatorProcess simulator{{QStringLiteral("--auto"), QStringLiteral("--material-delay"), QStringLiteral("200"),
                                    QStringLiteral("--cut-delay"), QStringLiteral("300"), QStringLiteral("--saw-out"),
                                    QStringLiteral("300"), QStringLiteral("--motion-scale"), QStringLiteral("20")}};
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        QTemporaryDir jobs;
        writeFourPositionJob(jobs.path());
        const QString jobFile = QDir(jobs.path()).filePath(QStringLiteral("ORD1.txt"));
        StationDatabase database;
        database.connect(station.databasePath(), QStringLiteral("plumbfox7"));
        StationSettings settings;
        loadStationSettings(database, settings);

        auto first = std::make_unique<WiredWorkflow>(database, settings, station.dir(), simulator.device(), jobFile);
        first->jobButton.click();
        QCOMPARE(first->messages.errors, QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(markedCount(first->positionList) >= 2, 30000);
        first.reset(); // the station ends

        auto again = std::make_unique<WiredWorkflow>(database, settings, station.dir(), simulator.device(), jobFile);
        again->workflow.jobs.showStoredJob();
        QCOMPARE(again->orderList.count(), 1);
        const int cutBefore = markedCount(again->positionList);
        QCOMPARE(cutBefore, 0); // nothing chosen yet
        again->orderList.setCurrentRow(0);
        runGuarded(again->messages, [&again] { again->workflow.sequencer.openChosenOrder(); });
        const int resumedAt = again->positionList.currentRow();
        QVERIFY2(resumedAt >= 2, qPrintable(QString::number(resumedAt)));
        QCOMPARE(markedCount(again->positionList), resumedAt);
        QTRY_COMPARE_WITH_TIMEOUT(markedCount(again->positionList), 4, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(again->orderDoneNotice.text(), QStringLiteral("Заказ ORD1 порезан полностью"), 5000);
        QCOMPARE(again->messages.total(), 0);

        const QDateTime now = QDateTime::currentDateTime();
        const ShiftReport report = summariseCuts(readCutEntries(database, now.addDays(-1), now.addDays(1)));
        QCOMPARE(report.orders.size(), 1);
        QCOMPARE(reportCells(report.orders.first()).mid(0, 4),
                 QStringList({QStringLiteral("ORD1"), QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("0")}));
    }
};

QTEST_MAIN(RecordResumeTest)
#include "tst_record_resume.moc"
