#include "database/settings_store.h"
#include "database/station_database.h"
#include "machine_link.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"
#include "wired_workflow.h"

#include <QTest>

namespace {

// A saw that cuts 50 ms after the stop goes down: the cut comes inside the
// lowering's own 300 ms pause, before its repeat is due. Its saw-out input
// outlasts the lowering and a poll interval, so the first tick after the
// lowering sees the cut.
struct FastSawLink : MachineLink
{
    FastSawLink() : MachineLink(true, {300, 50, 800, 20}) {}
};

} // namespace

// The whole automatic cycle on the virtual clock: the station's workflow and
// the simulator's machine in one process, both on the clock the test drives,
// so a whole order is cut in about a second of wall time and the same way on
// every run, however busy the machine running the test is.
class VirtualAutoCycleTest : public QObject
{
    Q_OBJECT
private slots:
    void wholeOrderRunsByItself() { cutWholeOrder<MachineLink>(); }
    // Each piece cut and booked once, and the stop never taken down at the
    // next position before its piece lies there (the lowering's repeat took
    // it down there, and the line stood still with a cut unbooked): the
    // advance waits for the whole lowering, repeat and all.
    void fastSawCutsTheWholeOrder() { cutWholeOrder<FastSawLink>(); }

private:
    template <typename Link> static void cutWholeOrder()
    {
        VirtualClock clock;
        TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        StationDatabase database;
        database.connect(station.databasePath());
        StationSettings settings;
        loadStationSettings(database, settings);
        const QString sampleJob = QDir(sampleJobFolder()).filePath(QStringLiteral("240117.txt"));
        QVERIFY2(QFile::exists(sampleJob), "build the sample_job target first");
        WorkflowOnLink<Link> rig(database, settings, station.dir(), sampleJob);

        rig.pressJobButton();
        QCOMPARE(rig.messages.errors, QStringList());
        const OrderSession &session = rig.workflow.session;
        const int positions = int(session.positions().size());
        QVERIFY2(positions >= 20, "the sample order should have at least 20 positions");

        // Time passes only as the test lets it; a position takes about three
        // seconds of it, so the limit is far beyond a cycle that works.
        const qint64 limitMs = clock.nowMs() + qint64{positions} * 10000;
        while ((rig.lowerings() < positions || session.piece()) && clock.nowMs() < limitMs)
            clock.advance(50);
        clock.advance(1500);
        rig.pollTimer.setEnabled(false);

        QCOMPARE(rig.messages.total(), 0);
        QCOMPARE(rig.lowerings(), positions);
        QCOMPARE(session.currentIndex(), positions - 1);
        QCOMPARE(session.currentPosition()->num, positions);
        QCOMPARE(session.cutCount(), positions);
        QCOMPARE(rig.stickers.printed.size(), positions);
        // The axis went where the last command sent it.
        QCOMPARE(QStringLiteral("setPos") + QString::number(rig.link.machine.position()), rig.setPosOf(positions - 1));

        QStringList sent = rig.link.received;
        sent.removeAll(QStringLiteral("GET_ALL"));
        QCOMPARE(sent, rig.wholeOrderCommands());
    }
};

QTEST_MAIN(VirtualAutoCycleTest)
#include "tst_virtual_auto_cycle.moc"
