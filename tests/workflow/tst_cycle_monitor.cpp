#include "controller/axis_units.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "sequencing_rig.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"
#include "workflow/cycle_monitor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QStringList Lowering(4, QStringLiteral("UPOR0"));
const QStringList Poll{QStringLiteral("GET_ALL")};

} // namespace

// The status poll and the cycle monitor on the real workflow: a job of two
// positions (1000 and 1200 mm) imported through the job button, position 1
// sent, the line recorded and the controller's reports played by the test.
class CycleMonitorTest : public QObject
{
    Q_OBJECT
    VirtualClock m_clock;

    TempStation m_station;
    QTemporaryDir m_jobs;
    StationDatabase m_database;
    StationSettings m_settings;
    int m_orders = 0;

    // Each rig imports an order of its own from a folder of its own, so that
    // no cut booked by an earlier test marks its positions.
    std::unique_ptr<SequencingRig> rig()
    {
        auto r = std::make_unique<SequencingRig>(m_station.dir(), m_database, m_settings);
        const QString order = QStringLiteral("C%1").arg(++m_orders);
        QDir(m_jobs.path()).mkdir(order);
        r->dialogChoice = writeJob(m_jobs.filePath(order), order, {1000, 1200});
        r->pressJobButton();
        r->link.clear();
        return r;
    }

    // The writes that make position 2 current.
    QStringList secondPosition() const
    {
        const QString target = QStringLiteral("setPos") + mmToPulses(m_settings, 1200);
        return QStringList(4, target) + QStringList(4, QStringLiteral("UPOR1"));
    }

    static void tick(SequencingRig &r)
    {
        r.handle([&r] { r.workflow.monitor.pollTick(); });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_station.isValid(), qPrintable(m_station.error()));
        m_database.connect(m_station.databasePath());
        loadStationSettings(m_database, m_settings);
        m_settings.printStickers = false;
    }

    // One tick on the report of din, with or without a piece under the stop
    // and with or without a position current (an order without positions
    // chosen after a target went out).
    void rules_data()
    {
        QTest::addColumn<int>("din");
        QTest::addColumn<bool>("pieceUnder");
        QTest::addColumn<bool>("positionCurrent");
        QTest::addColumn<bool>("lowers");
        QTest::addColumn<bool>("pieceAfter");
        QTest::addColumn<bool>("advances");

        QTest::newRow("material only: lower the stop") << 128 << false << true << true << true << false;
        QTest::newRow("material and saw-out: nothing") << 132 << false << true << false << false << false;
        QTest::newRow("material with the piece already under the stop: nothing")
            << 128 << true << true << false << true << false;
        QTest::newRow("material, no position current: lower for no position")
            << 128 << false << false << true << true << false;
        QTest::newRow("saw-out after lowering: cut, next") << 4 << true << true << false << false << true;
        QTest::newRow("saw-out, no position current: cut, nothing to book")
            << 4 << true << false << false << false << false;
        QTest::newRow("saw-out with no piece under the stop: nothing") << 4 << false << true << false << false << false;
        QTest::newRow("nothing on while lowered: wait") << 0 << true << true << false << true << false;
        QTest::newRow("saw-out while material still on: wait") << 132 << true << true << false << true << false;
        QTest::newRow("above 255 reads as all inputs on") << 300 << true << true << false << true << false;
    }
    void rules()
    {
        QFETCH(int, din);
        QFETCH(bool, pieceUnder);
        QFETCH(bool, positionCurrent);
        QFETCH(bool, lowers);
        QFETCH(bool, pieceAfter);
        QFETCH(bool, advances);

        auto r = rig();
        OrderSession &session = r->workflow.session;
        QCOMPARE(session.currentIndex(), 0);
        if (!positionCurrent)
            session.loadOrder(OrderSession::Order{});
        if (pieceUnder)
            session.pieceLoweredAtCurrent();
        r->report(din);
        r->pollTimer.setEnabled(false);
        tick(*r);

        QCOMPARE(r->messages.total(), 0);
        QCOMPARE(r->link.texts(),
                 Poll + (lowers ? Lowering : QStringList()) + (advances ? secondPosition() : QStringList()));
        QCOMPARE(session.piece().has_value(), pieceAfter);
        QCOMPARE(r->trace.lines().count(QStringLiteral(" = 0")), lowers ? 1 : 0);
        if (positionCurrent) {
            QCOMPARE(session.currentIndex(), advances ? 1 : 0);
            // Only a cut marks the piece's position.
            QCOMPARE(session.positions().at(0).cut, advances);
        }
        // Only the channel switches the poll: on again after its own
        // commands, untouched by a tick that sends none.
        QCOMPARE(r->pollTimer.isEnabled(), lowers || advances);
    }

    // What holds the stop up with a piece against it; once that has gone,
    // the next tick lowers it.
    void loweringHeldBack_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::newRow("no target since the start-up download") << QStringLiteral("reconnect");
        QTest::newRow("the controller not answering") << QStringLiteral("silent");
        QTest::newRow("a command sequence running") << QStringLiteral("sequence");
    }
    void loweringHeldBack()
    {
        QFETCH(QString, hold);
        auto r = rig();
        bool answering = true;
        r->workflow.monitor.actOnlyWhile([&answering] { return answering; });
        if (hold == QStringLiteral("reconnect")) {
            r->channel.play(r->channel.startupDownload(CommandChannel::PollAfter::On));
            QVERIFY(settleScheduler(r->scheduler));
        } else if (hold == QStringLiteral("silent"))
            answering = false;
        else
            r->channel.play(CommandSequence().pause(1000));
        r->report(128);
        r->link.clear();
        tick(*r);
        QCOMPARE(r->link.texts(), Poll);
        QVERIFY(!r->workflow.session.piece());

        if (hold == QStringLiteral("reconnect"))
            r->handle([&r] { r->workflow.sequencer.goToPosition(0); });
        answering = true;
        QVERIFY(settleScheduler(r->scheduler));
        r->link.clear();
        tick(*r);
        QCOMPARE(r->link.texts(), Poll + Lowering);
        QVERIFY(r->workflow.session.piece());
        QCOMPARE(r->messages.total(), 0);
    }

    void displayShowsTheLastReport()
    {
        auto r = rig();
        r->report(128, 12345, 2);
        tick(*r);
        QCOMPARE(r->display.controllerLine, QStringLiteral("DIN = 128  == ControllerOut = 2 Otezd 0"));
        QCOMPARE(r->display.actualPosition, QStringLiteral("1234.5"));
        // The flags as they were when the figures were shown, before the stop went down.
        QCOMPARE(r->display.flagsLine, QStringLiteral("vyhod_pila = 0 Perehod = 0 mat = 1"));

        r->report(5, 12345, 2);
        tick(*r);
        QCOMPARE(r->display.controllerLine, QStringLiteral("DIN = 5  == ControllerOut = 2 Otezd 0"));
        QCOMPARE(r->display.flagsLine, QStringLiteral("vyhod_pila = 1 Perehod = 1 mat = 0"));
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

    // Red: the axis more than 0.3 mm from where it was last sent, a length
    // typed on the keypad included, whatever target the position shows.
    void colour_data()
    {
        QTest::addColumn<double>("sent");
        QTest::addColumn<int>("actualTenths");
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("byHand");
        QTest::newRow("0.4 short") << 1000.0 << 9996 << true << false;
        QTest::newRow("0.2 short") << 1000.0 << 9998 << false << false;
        QTest::newRow("0.4 beyond") << 1000.0 << 10004 << true << false;
        QTest::newRow("on target, a fraction") << 1234.5 << 12345 << false << false;
        QTest::newRow("far away") << 2600.0 << 8500 << true << false;
        // The position shows 1000 while the stop stands where the keypad sent it.
        QTest::newRow("at a length by hand") << 1500.5 << 15005 << false << true;
        QTest::newRow("at the position's target, a length by hand sent") << 1500.5 << 10000 << true << true;
    }
    void colour()
    {
        QFETCH(double, sent);
        QFETCH(int, actualTenths);
        QFETCH(bool, red);
        QFETCH(bool, byHand);
        auto r = rig();
        QCOMPARE(double(r->workflow.session.shownTarget()), 1000.0);
        r->channel.play(byHand ? r->channel.moveByHand(sent) : r->channel.moveTo(sent));
        QVERIFY(settleScheduler(r->scheduler));
        r->report(0, actualTenths);
        tick(*r);
        QCOMPARE(r->display.awayFromTarget, red);
        if (red) {
            // Back to normal once the axis arrives.
            r->report(0, int(qRound(sent * 10)));
            tick(*r);
            QVERIFY(!r->display.awayFromTarget);
        }
    }

    void closedPortStillRefreshesTheDisplay()
    {
        auto r = rig();
        r->link.setOpen(false);
        r->report(5, 9996);
        tick(*r);
        QVERIFY(r->link.texts().isEmpty());
        QCOMPARE(r->messages.total(), 0);
        QCOMPARE(r->display.controllerLine, QStringLiteral("DIN = 5  == ControllerOut = 0 Otezd 0"));
        QCOMPARE(r->display.actualPosition, QStringLiteral("999.6"));
        QVERIFY(r->display.awayFromTarget); // position 1's 1000 mm
    }

    // A length sent by hand (the keypad) since the position was made current:
    // the piece lowered for is a piece of its own. Its cut goes to the event
    // log with its length and the axis; the position stays current and
    // uncut, and nothing moves on.
    void pieceAtAHandLengthIsItsOwn()
    {
        auto r = rig();
        QTemporaryDir logs;
        QCOMPARE(r->events.open(logs.path()), QString());
        r->channel.play(r->channel.moveTo(1500));
        QVERIFY(settleScheduler(r->scheduler));
        r->link.clear();

        r->report(128);
        tick(*r);
        QCOMPARE(r->link.texts(), Poll + Lowering);
        r->report(4, 15002);
        tick(*r);
        QCOMPARE(r->link.texts(), Poll + Lowering + Poll);
        QCOMPARE(r->messages.total(), 0);
        QVERIFY(!r->workflow.session.piece());
        QCOMPARE(r->workflow.session.currentIndex(), 0);
        QVERIFY(!r->workflow.session.positions().at(0).cut);
        // The event log writes on a thread of its own.
        const auto logged = [&r] {
            QFile log(r->events.filePath());
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        };
        QTRY_VERIFY2(logged().contains(QStringLiteral("Порезано вручную: 1500 мм, ось 15002")), qPrintable(logged()));
    }

    // No status request goes out inside the lowering or its pauses: the poll
    // comes back one interval after the lowering has ended, and its ticks,
    // seeing the same report, lower nothing more.
    void noPollInsideTheLowering()
    {
        auto r = rig();
        r->pollTimer.setInterval(20);
        r->report(128);
        tick(*r);
        m_clock.advance(200);
        QCOMPARE(r->messages.total(), 0);
        QCOMPARE(r->link.texts(), Poll + Lowering + QStringList(10, Poll.first()));
        QCOMPARE(r->link.gapMs(Lowering.size() + 1), 20.0);
        QCOMPARE(r->trace.lines().count(QStringLiteral(" = 0")), 1);
        QVERIFY(r->workflow.session.piece());
    }

    // The same for the advance after a cut: the ticks after it see the same
    // saw-out report, but the piece is booked and gone; the first one comes
    // a poll interval after the advance's closing pause.
    void noPollInsideTheAdvance()
    {
        auto r = rig();
        r->pollTimer.setInterval(20);
        r->pollTimer.setEnabled(true);
        r->workflow.session.pieceLoweredAtCurrent();
        r->report(4);
        tick(*r);
        m_clock.advance(200);
        QCOMPARE(r->messages.total(), 0);
        QCOMPARE(r->workflow.session.currentIndex(), 1);
        QCOMPARE(r->link.texts(), Poll + secondPosition() + QStringList(10, Poll.first()));
        QCOMPARE(r->link.gapMs(secondPosition().size() + 1), 500.0 + 20.0);
        QVERIFY(!r->workflow.session.piece());
        QVERIFY(r->workflow.session.positions().at(0).cut);
        QVERIFY(!r->workflow.session.positions().at(1).cut);
    }
};

QTEST_MAIN(CycleMonitorTest)
#include "tst_cycle_monitor.moc"
