#include "core/event_log.h"
#include "core/pause.h"
#include "database/station_database.h"
#include "tests/support/channel_rig.h"
#include "tests/support/recording_link.h"
#include "tests/support/virtual_clock.h"
#include "workflow/cycle_monitor.h"
#include "workflow/production_record.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace {

const QStringList Lowering(4, QStringLiteral("UPOR0"));

// The monitor over a recording link, with the working download already sent
// so that each guarded command shows as its two writes.
struct MonitorRig : ChannelRig<RecordingLink>
{
    QLabel controllerTraceLine{QStringLiteral("Label_Info")};
    QLabel actualPosition{QStringLiteral("0000.0")};
    QLabel cycleFlagsLine{QStringLiteral("Label_Info")};
    QLabel targetLength{QStringLiteral("0000.0")};
    QListWidget positions;
    int nextClicks = 0;
    bool timerOnAfterTick = false;
    std::function<void()> duringNext;
    // Never written here: no position is made current through the record.
    StationDatabase database;
    EventLog events;
    ProductionRecord record{state, database, trace, messages, events, RecordControls{&positions}};
    CycleMonitor monitor{
        state,
        channel,
        pollTimer,
        trace,
        record,
        [this] {
            ++nextClicks;
            if (duringNext)
                duringNext();
        },
        MonitorControls{&controllerTraceLine, &actualPosition, &cycleFlagsLine, &targetLength, &positions}};

    MonitorRig() : ChannelRig(false)
    {
        // No ticks of its own unless a test asks for nested ones.
        pollTimer.setInterval(0);
        state.workingParamsSent = true;
        state.sawOut = true;
        positions.addItems({QStringLiteral("01 1000"), QStringLiteral("02 1200")});
        QObject::connect(&pollTimer, &StationTimer::timeout, [this] { monitor.pollTick(); });
    }

    // Every tick switches the timer on at its end; stop it so that no tick
    // runs while the test looks.
    void tick()
    {
        monitor.pollTick();
        timerOnAfterTick = pollTimer.isEnabled();
        pollTimer.setEnabled(false);
    }

    bool isRed() const { return actualPosition.palette().color(QPalette::WindowText) == QColor(Qt::red); }
};

} // namespace

class CycleMonitorTest : public QObject
{
    Q_OBJECT
    VirtualClock m_clock;

private slots:
    void rules_data()
    {
        QTest::addColumn<int>("din");
        QTest::addColumn<bool>("stopLowered");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("stopLoweredAfter");
        QTest::addColumn<int>("nextClicks");

        const QStringList poll{QStringLiteral("GET_ALL")};
        QTest::newRow("material only: lower the stop") << 128 << false << true << poll + Lowering << true << 0;
        QTest::newRow("material and saw-out: nothing") << 132 << false << true << poll << false << 0;
        QTest::newRow("saw-out after lowering: next") << 4 << true << true << poll << false << 1;
        QTest::newRow("saw-out, no position selected: wait") << 4 << true << false << poll << true << 0;
        QTest::newRow("nothing on while lowered: wait") << 0 << true << true << poll << true << 0;
        QTest::newRow("saw-out while material still on: wait") << 132 << true << true << poll << true << 0;
        QTest::newRow("above 255 reads as all inputs on") << 300 << true << true << poll << true << 0;
    }
    void rules()
    {
        QFETCH(int, din);
        QFETCH(bool, stopLowered);
        QFETCH(bool, selected);
        QFETCH(QStringList, sent);
        QFETCH(bool, stopLoweredAfter);
        QFETCH(int, nextClicks);

        MonitorRig rig;
        rig.state.machineInputs = din;
        rig.state.stopLowered = stopLowered;
        if (selected)
            rig.positions.setCurrentRow(0);
        rig.tick();
        QCOMPARE(rig.link.texts(), sent);
        QCOMPARE(rig.state.stopLowered, stopLoweredAfter);
        QCOMPARE(rig.nextClicks, nextClicks);
        QVERIFY(rig.timerOnAfterTick);
        QCOMPARE(rig.trace.lines().count(QStringLiteral(" = 0")), sent.contains(QStringLiteral("UPOR0")) ? 1 : 0);
    }

    void labelsShowTheLastReport()
    {
        MonitorRig rig;
        rig.state.machineInputs = 128;
        rig.state.controllerOutputs = 2;
        rig.state.actualPositionTenths = 12345;
        rig.tick();
        QCOMPARE(rig.controllerTraceLine.text(), QStringLiteral("DIN = 128  == ControllerOut = 2 Otezd 0"));
        QCOMPARE(rig.actualPosition.text(), QStringLiteral("1234.5"));
        // The flags as they were when the label was written, before the stop went down.
        QCOMPARE(rig.cycleFlagsLine.text(), QStringLiteral("vyhod_pila = 0 Perehod = 0 mat = 1"));

        rig.state.machineInputs = 5;
        rig.tick();
        QCOMPARE(rig.controllerTraceLine.text(), QStringLiteral("DIN = 5  == ControllerOut = 2 Otezd 0"));
        QCOMPARE(rig.cycleFlagsLine.text(), QStringLiteral("vyhod_pila = 1 Perehod = 1 mat = 0"));
    }

    void positionText_data()
    {
        QTest::addColumn<int>("tenths");
        QTest::addColumn<QString>("text");
        QTest::newRow("tenths") << 12345 << QStringLiteral("1234.5");
        QTest::newRow("whole") << 10000 << QStringLiteral("1000.0");
        QTest::newRow("zero") << 0 << QStringLiteral("0.0");
        QTest::newRow("negative below one") << -5 << QStringLiteral("-0.5");
        QTest::newRow("negative") << -31830 << QStringLiteral("-3183.0");
    }
    void positionText()
    {
        QFETCH(int, tenths);
        QFETCH(QString, text);
        QCOMPARE(CycleMonitor::positionText(tenths), text);
    }

    void colour_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("actualTenths");
        QTest::addColumn<bool>("red");
        QTest::newRow("0.4 short") << QStringLiteral("1000") << 9996 << true;
        QTest::newRow("0.2 short") << QStringLiteral("1000") << 9998 << false;
        QTest::newRow("0.4 beyond") << QStringLiteral("1000") << 10004 << true;
        QTest::newRow("on target, comma decimal") << QStringLiteral("1234,5") << 12345 << false;
        QTest::newRow("design texts") << QStringLiteral("0000.0") << 0 << false;
        QTest::newRow("far away") << QStringLiteral("2600") << 8500 << true;
    }
    void colour()
    {
        QFETCH(QString, target);
        QFETCH(int, actualTenths);
        QFETCH(bool, red);
        MonitorRig rig;
        rig.targetLength.setText(target);
        rig.state.actualPositionTenths = actualTenths;
        rig.tick();
        QCOMPARE(rig.isRed(), red);
        if (red) {
            // Back to the window's own text colour once the axis arrives.
            rig.state.actualPositionTenths = 10000;
            rig.targetLength.setText(QStringLiteral("1000"));
            rig.tick();
            QCOMPARE(rig.actualPosition.palette().color(QPalette::WindowText),
                     QApplication::palette(&rig.actualPosition).color(QPalette::WindowText));
        }
    }

    void closedPortStillRefreshesTheDisplay()
    {
        MonitorRig rig;
        rig.link.setOpen(false);
        rig.state.machineInputs = 5;
        rig.state.actualPositionTenths = 9996;
        rig.targetLength.setText(QStringLiteral("1000"));
        rig.tick();
        QVERIFY(rig.link.texts().isEmpty());
        QCOMPARE(rig.controllerTraceLine.text(), QStringLiteral("DIN = 5  == ControllerOut = 0 Otezd 0"));
        QCOMPARE(rig.actualPosition.text(), QStringLiteral("999.6"));
        QVERIFY(rig.isRed());
    }

    void nestedTicksLowerOnce()
    {
        // The guarded send switches the poll timer on, so ticks run inside the
        // lowering's pauses with the same inputs.
        MonitorRig rig;
        rig.pollTimer.setInterval(20);
        rig.state.machineInputs = 128;
        rig.tick();
        QCOMPARE(rig.link.texts().count(QStringLiteral("UPOR0")), 4);
        QVERIFY2(rig.link.texts().count(QStringLiteral("GET_ALL")) > 5, "no tick ran inside the pauses");
        QCOMPARE(rig.trace.lines().count(QStringLiteral(" = 0")), 1);
        QCOMPARE(rig.state.stopLowered, true);
    }

    void nestedTicksAdvanceOnce()
    {
        // Next switches the poll timer on through its own sends; the ticks inside it
        // see the same saw-out report but the flag is already down.
        MonitorRig rig;
        rig.pollTimer.setInterval(20);
        rig.state.machineInputs = 4;
        rig.state.stopLowered = true;
        rig.positions.setCurrentRow(0);
        bool timerOffAtNext = false;
        rig.duringNext = [&rig, &timerOffAtNext] {
            timerOffAtNext = !rig.pollTimer.isEnabled();
            rig.pollTimer.setEnabled(true);
            pauseMs(300);
        };
        rig.tick();
        QCOMPARE(rig.nextClicks, 1);
        QVERIFY(timerOffAtNext);
        QVERIFY2(rig.link.texts().count(QStringLiteral("GET_ALL")) > 5, "no tick ran inside the advance");
        QCOMPARE(rig.state.stopLowered, false);
    }
};

QTEST_MAIN(CycleMonitorTest)
#include "tst_cycle_monitor.moc"
