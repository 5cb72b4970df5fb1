#include "core/number_format.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "labels/sticker_report.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"
#include "wired_workflow.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A start folder made by the init command, its database, and the axis
// simulator running the machine cycle by itself. Realistic cut times: the
// saw takes longer than the lowering's pauses.
struct AutomaticMachine
{
    TempStation station;
    SimulatorProcess simulator{{QStringLiteral("--auto"), QStringLiteral("--material-delay"), QStringLiteral("300"),
                                QStringLiteral("--cut-delay"), QStringLiteral("800"), QStringLiteral("--saw-out"),
                                QStringLiteral("500"), QStringLiteral("--motion-scale"), QStringLiteral("20")}};
    StationDatabase database;
    StationSettings settings;

    // Empty when everything is ready; otherwise why not.
    QString connect()
    {
        if (!station.isValid())
            return station.error();
        if (!simulator.error().isEmpty())
            return simulator.error();
        database.connect(station.databasePath());
        loadStationSettings(database, settings);
        return {};
    }

    std::unique_ptr<WiredWorkflow> wire(const QString &jobFile, StickerPrinter *printer = nullptr)
    {
        return std::make_unique<WiredWorkflow>(database, settings, station.dir(), simulator.device(), jobFile, printer);
    }
};

} // namespace

// The whole cutting cycle against the axis simulator in its automatic mode:
// the operator only picks the job; the machine's inputs do the rest.
class AutoCycleTest : public QObject
{
    Q_OBJECT
private slots:
    void wholeOrderRunsByItself()
    {
        AutomaticMachine machine;
        const QString ready = machine.connect();
        QVERIFY2(ready.isEmpty(), qPrintable(ready));
        const QString sampleJob = QDir(sampleJobFolder()).filePath(QStringLiteral("240117.txt"));
        QVERIFY2(QFile::exists(sampleJob), "build the sample_job target first");
        const auto rig = machine.wire(sampleJob);

        rig->pressJobButton();
        QCOMPARE(rig->messages.errors, QStringList());
        const OrderSession &session = rig->workflow.session;
        const int positions = int(session.positions().size());
        QVERIFY2(positions >= 20, "the sample order should have at least 20 positions");

        // One lowering per cut; after the last cut the advance finds no next position.
        QTRY_COMPARE_WITH_TIMEOUT(rig->lowerings(), positions, 400000);
        QTRY_VERIFY_WITH_TIMEOUT(!session.piece(), 10000);
        QTest::qWait(1500);
        rig->pollTimer.setEnabled(false);
        QCOMPARE(rig->messages.total(), 0);
        QCOMPARE(rig->lowerings(), positions);
        QCOMPARE(session.currentIndex(), positions - 1);
        QCOMPARE(session.currentPosition()->num, positions);
        QCOMPARE(session.cutCount(), positions);
        QCOMPARE(rig->stickers.printed.size(), positions);

        // The display followed the axis to the last target.
        const long double lastTarget = *session.currentPosition()->targetMm;
        QCOMPARE(session.shownTarget(), lastTarget);
        QString shown = rig->display.actualPosition;
        QVERIFY2(qAbs(double(NumberFormat::parseReal(shown.replace(u'.', u',')) - lastTarget)) <= 0.1,
                 qPrintable(rig->display.actualPosition));
        QVERIFY(!rig->display.awayFromTarget);

        rig->link.close();
        QVERIFY(machine.simulator.terminate());
        QStringList sent = machine.simulator.loggedTexts();
        sent.removeAll(QStringLiteral("GET_ALL"));
        QCOMPARE(sent, rig->wholeOrderCommands());
    }

    // A sticker that cannot be printed costs the machine nothing: each
    // failure goes to whoever counts them (the station's failure notice),
    // with no box that would hold up the advance, and every position is
    // reached once, in order.
    void failedPrintsCostNoAdvance_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<QString>("printerFolder");
        // A folder under a regular file cannot be made, not even by root.
        QTest::newRow("sticker folder cannot be written") << true << QStringLiteral("Korvel.INI/stickers");
        QTest::newRow("no sticker template") << false << QStringLiteral("stickers");
    }
    void failedPrintsCostNoAdvance()
    {
        QFETCH(bool, withTemplate);
        QFETCH(QString, printerFolder);
        AutomaticMachine machine;
        const QString ready = machine.connect();
        QVERIFY2(ready.isEmpty(), qPrintable(ready));
        QCOMPARE(machine.settings.printStickers, true);
        QTemporaryDir jobs;
        const QString jobFile = copySampleOrder(QStringLiteral("240119"), jobs.path());
        QVERIFY2(!jobFile.isEmpty(), "build the sample_job target first");
        machine.station.writeIni(QStringLiteral("[MAIN]\r\narm=1\r\nsmeschenie=0\r\npatch=") + jobs.path() +
                                 QStringLiteral("\r\nprinter=") + machine.station.path(printerFolder) +
                                 QStringLiteral("\r\n"));
        if (!withTemplate)
            QVERIFY(QFile::remove(machine.station.path(QStringLiteral("Reports/sticker.fr3"))));

        RecordingMessages reportMessages;
        StickerReport report(machine.station.dir(), machine.database, DatabaseLogin(), reportMessages);
        report.loadTemplate();
        QSignalSpy failures(&report, &StickerReport::printFailed);
        QSignalSpy printed(&report, &StickerReport::printed);
        const auto rig = machine.wire(jobFile, &report);

        rig->pressJobButton();
        const OrderSession &session = rig->workflow.session;
        const int positions = int(session.positions().size());
        QCOMPARE(positions, 5);
        QTRY_COMPARE_WITH_TIMEOUT(rig->lowerings(), positions, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!session.piece(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), positions, 10000);
        QTest::qWait(1500);
        rig->pollTimer.setEnabled(false);

        QCOMPARE(rig->lowerings(), positions);
        QCOMPARE(session.currentIndex(), positions - 1);
        QCOMPARE(session.cutCount(), positions);
        QCOMPARE(failures.size(), positions);
        QCOMPARE(printed.size(), 0);
        QCOMPARE(rig->messages.total(), 0);
        QCOMPARE(reportMessages.total(), 0);
        for (const QList<QVariant> &failure : std::as_const(failures))
            QVERIFY2(failure.first().toString().startsWith(QStringLiteral("Этикетка не напечатана: ")),
                     qPrintable(failure.first().toString()));

        // Every position reached once, in order: its target four times.
        const QStringList targets = machine.simulator.loggedTexts().filter(QStringLiteral("setPos"));
        QStringList expected;
        for (int index = 0; index < positions; ++index)
            expected << QStringList(4, rig->setPosOf(index));
        QCOMPARE(targets, expected);
    }
};

QTEST_MAIN(AutoCycleTest)
#include "tst_auto_cycle.moc"
