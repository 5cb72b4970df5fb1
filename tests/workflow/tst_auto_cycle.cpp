#include "core/number_format.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "labels/sticker_report.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"
#include "wired_workflow.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString DatabasePassword = QStringLiteral("plumbfox7");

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
        database.connect(station.databasePath(), DatabasePassword);
        loadStationSettings(database, settings);
        return {};
    }

    std::unique_ptr<WiredWorkflow> wire(const QString &jobFile)
    {
        return std::make_unique<WiredWorkflow>(database, settings, station.dir(), simulator.device(), jobFile);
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

        rig->jobButton.click();
        QCOMPARE(rig->messages.errors, QStringList());
        const int positions = rig->positionList.count();
        QVERIFY2(positions >= 20, "the sample order should have at least 20 positions");

        // One lowering per cut; after the last cut the advance finds no next position.
        QTRY_COMPARE_WITH_TIMEOUT(rig->lowerings(), positions, 400000);
        QTRY_COMPARE_WITH_TIMEOUT(rig->state.stopLowered, 0, 10000);
        QTest::qWait(1500);
        rig->pollTimer.setEnabled(false);
        QCOMPARE(rig->messages.total(), 0);
        QCOMPARE(rig->lowerings(), positions);
        QCOMPARE(rig->positionList.currentRow(), positions - 1);
        QCOMPARE(rig->state.currentPositionNum, QString::number(positions));
        QCOMPARE(rig->printer.printed.size(), positions);

        // The display followed the axis to the last target.
        const long double lastTarget = rig->state.targetMm;
        QCOMPARE(rig->targetLabel.text(), NumberFormat::general(lastTarget));
        QString shown = rig->positionLabel.text();
        QVERIFY2(qAbs(double(NumberFormat::parseReal(shown.replace(u'.', u',')) - lastTarget)) <= 0.1,
                 qPrintable(rig->positionLabel.text()));
        QVERIFY(rig->positionLabel.palette().color(QPalette::WindowText) != QColor(Qt::red));

        rig->link.close();
        QVERIFY(machine.simulator.terminate());
        QStringList sent = machine.simulator.loggedTexts();
        sent.removeAll(QStringLiteral("GET_ALL"));
        QCOMPARE(sent, rig->wholeOrderCommands());
    }

    // A sticker that cannot be printed shows its message, and the box stays
    // open while the machine goes on: the next piece is cut meanwhile, and
    // its advance must still make the next position current.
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

        const auto rig = machine.wire(jobFile);
        StickerReport report(rig->state, machine.database, DatabasePassword, rig->messages);
        report.loadTemplate();
        rig->printer.report = &report;
        // Longer than a whole cut: from the stop going up to the advance.
        rig->messages.boxOpenMs = 3000;

        rig->jobButton.click();
        const int positions = rig->positionList.count();
        QCOMPARE(positions, 5);
        QTRY_COMPARE_WITH_TIMEOUT(rig->lowerings(), positions, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(rig->state.stopLowered, 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rig->messages.errors.size(), positions, 10000);
        QTest::qWait(1500);
        rig->pollTimer.setEnabled(false);
        rig->printer.report = nullptr;

        QCOMPARE(rig->lowerings(), positions);
        QCOMPARE(rig->positionList.currentRow(), positions - 1);
        QCOMPARE(rig->printer.printed.size(), positions);
        QCOMPARE(rig->messages.total(), positions);
        for (const QString &error : std::as_const(rig->messages.errors))
            QVERIFY2(error.startsWith(QStringLiteral("Этикетка не напечатана")), qPrintable(error));

        // Every position reached once, in order: its target four times.
        const QStringList targets = machine.simulator.loggedTexts().filter(QStringLiteral("setPos"));
        QStringList expected;
        for (int row = 0; row < positions; ++row)
            expected << QStringList(4, rig->setPosOf(row));
        QCOMPARE(targets, expected);
    }
};

QTEST_MAIN(AutoCycleTest)
#include "tst_auto_cycle.moc"
