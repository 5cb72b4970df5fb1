#include "controller/serial_port_link.h"
#include "controller/status_reports.h"
#include "core/handler_guard.h"
#include "core/station_error.h"
#include "tests/support/channel_rig.h"
#include "tests/support/pause.h"
#include "tests/support/simulator_process.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The station's side of the line, wired as the main window wires it, over
// the simulator's pseudo-terminal.
struct WiredStation : ChannelRig<SerialPortLink>
{
    StatusReports reports{settings, trace};

    explicit WiredStation(const QString &device) : ChannelRig(false)
    {
        link.setPortName(device);
        QObject::connect(&link, &AxisLink::packetReceived, &reports, &StatusReports::readPacket);
        link.open();
    }

    // One status request, then a moment for the answer to come back, taken
    // in as the poll's next tick would.
    void requestStatus()
    {
        channel.requestStatus();
        QTest::qWait(10);
        channel.takeAnswers();
    }

    // The poll timer's ticks send the status request, as the cycle's do.
    void tickThePoll()
    {
        QObject::connect(&pollTimer, &StationTimer::timeout,
                         [this] { runGuarded(messages, [this] { channel.requestStatus(); }); });
    }
};

// The simulator stamps a command when it reads it, so a late wake-up on the
// earlier command shortens the measured gap by that much (a loaded machine
// shows several milliseconds). A missing pause is still far outside. The station's own
// pauses are checked without slack against the recording link.
constexpr double ObserverLatencyMs = 20;

// The commands the simulator logged match the sequence, and no gap is
// shorter than the pause the station keeps before the next command.
void compareWire(const SimulatorProcess &simulator, const PacedSequence &expected)
{
    QTRY_COMPARE_WITH_TIMEOUT(simulator.loggedTexts().size(), expected.size(), 10000);
    const QList<SimulatorProcess::LoggedCommand> logged = simulator.loggedCommands();
    QCOMPARE(simulator.loggedTexts(), commandTexts(expected));
    for (qsizetype i = 1; i < expected.size(); ++i) {
        const int nominal = expected.at(i - 1).pauseAfterMs;
        QVERIFY2(logged.at(i).gapMs >= nominal - ObserverLatencyMs,
                 qPrintable(QStringLiteral("gap before %1 is %2 ms, nominal %3 ms")
                                .arg(logged.at(i).text)
                                .arg(logged.at(i).gapMs)
                                .arg(nominal)));
    }
}

} // namespace

class AxisLinkPtyTest : public QObject
{
    Q_OBJECT
private slots:
    void startupDownloadAndFirstReport()
    {
        SimulatorProcess simulator;
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        WiredStation station(simulator.device());

        station.channel.play(station.channel.startupDownload(CommandChannel::PollAfter::Off));

        compareWire(simulator, startupDownload());
        // The answer to GET_ALL (emergency-stop circuit closed) is handled
        // inside the station's own pause, as during a download.
        for (int i = 0; i < 50 && station.reports.status().inputs != 1; ++i)
            pauseMs(100);
        QCOMPARE(station.reports.status().inputs, 1);
        QCOMPARE(station.messages.total(), 0);
    }

    void homingDownload()
    {
        SimulatorProcess simulator;
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        WiredStation station(simulator.device());

        station.run(station.channel.home());

        compareWire(simulator, ::homingDownload());
        QVERIFY(station.pollTimer.isEnabled());
    }

    // The working download runs into the command with no pause; the
    // simulator still tells setjitter2 and setPos31830 apart, moves the axis
    // and reports the position, 1000.0 mm.
    void positioningMovesTheAxis()
    {
        SimulatorProcess simulator({QStringLiteral("--motion-scale"), QStringLiteral("20")});
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        WiredStation station(simulator.device());
        QSignalSpy stages(&station.reports, &StatusReports::stageReceived);

        QVERIFY(station.moveTo(1000));
        compareWire(simulator, workingDownloadThen(QStringLiteral("setPos31830")));

        QTRY_VERIFY_WITH_TIMEOUT((station.requestStatus(), station.reports.status().positionTenths == 10000), 10000);
        QVERIFY(!stages.isEmpty());
        QCOMPARE(stages.last().at(0).toString(), QStringLiteral("STAGE 3"));
        QVERIFY(station.trace.lines().contains(QStringLiteral("STAGE = STAGE 3")));
    }

    void emergencyStopReachesTheNotice()
    {
        SimulatorProcess simulator;
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        WiredStation station(simulator.device());
        QSignalSpy notices(&station.reports, &StatusReports::emergencyNoticeChanged);

        simulator.input("estop 1");
        QTRY_VERIFY_WITH_TIMEOUT((station.requestStatus(), !notices.isEmpty() && notices.last().at(0).toString() ==
                                                                                     QStringLiteral("Аварийный стоп")),
                                 5000);
        QCOMPARE(station.reports.status().inputs, 0);
    }

    void deviceGoneClosesTheLinkOnce_data()
    {
        QTest::addColumn<bool>("pollTakesPackets");
        QTest::newRow("the port watching the line") << false;
        QTest::newRow("the poll's ticks taking the packets") << true;
    }

    // The device goes away: one loss report, the port closed, and every
    // later write fails with the not-open error instead of looping on read
    // errors. While the poll takes the packets, nothing watches the line
    // between ticks: the next tick finds the loss.
    void deviceGoneClosesTheLinkOnce()
    {
        QFETCH(bool, pollTakesPackets);
        SimulatorProcess simulator;
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        WiredStation station(simulator.device());
        QSignalSpy lost(&station.link, &AxisLink::linkLost);
        // The working speeds go out while the line is there; the poll runs
        // from then on.
        QVERIFY(station.send(&CommandChannel::raiseStop));
        QVERIFY(station.pollTimer.isEnabled());
        if (pollTakesPackets)
            station.tickThePoll();
        else
            station.link.setTakenByPoll(false);

        QVERIFY(simulator.terminate());
        QVERIFY(lost.wait(5000));
        // What failed, in the operator's language, then the system's text.
        const QString saying =
            QStringLiteral("Связь с контроллером оси потеряна, порт \"%1\" закрыт: ").arg(simulator.device());
        const QString reason = lost.first().at(0).toString();
        QVERIFY2(reason.startsWith(saying) && reason.size() > saying.size(), qPrintable(reason));
        QVERIFY(!station.link.isOpen());
        QTest::qWait(200);
        QCOMPARE(lost.count(), 1);

        QVERIFY_THROWS_EXCEPTION(StationError, station.link.write(QStringLiteral("GET_ALL")));
        QVERIFY(!station.send(&CommandChannel::lowerStop));
        QCOMPARE(station.messages.messages, QStringList{QStringLiteral("Порт закрыт!!!")});
        QCOMPARE(station.messages.errors, QStringList());
    }

    // While the poll runs, an answer waits on the line for the next tick's
    // request, which hands it on before anything else; when the poll stops,
    // what waits is handed on by itself.
    void answersWaitForTheNextTickWhileThePollRuns()
    {
        SimulatorProcess simulator;
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        WiredStation station(simulator.device());
        QVERIFY(station.send(&CommandChannel::raiseStop)); // the poll runs from here on
        QSignalSpy packets(&station.link, &AxisLink::packetReceived);

        station.channel.requestStatus();
        QTest::qWait(300);
        QCOMPARE(packets.count(), 0);
        station.channel.requestStatus();
        QCOMPARE(packets.count(), 1);
        QCOMPARE(packets.at(0).at(0).toString(), QStringLiteral("GET_ALL;getIn 1;Pos 0;setOut 1"));
        QCOMPARE(station.reports.status().outputs, 1);

        // A guarded command holds the poll: meanwhile the port watches the
        // line again and hands on the answer that was waiting.
        QTest::qWait(100);
        QVERIFY(station.send(&CommandChannel::lowerStop));
        QCOMPARE(packets.count(), 2);
        QCOMPARE(station.reports.status().outputs, 1);

        // The poll runs again after the command.
        station.channel.requestStatus();
        QTest::qWait(100);
        QCOMPARE(packets.count(), 2);
        station.link.setTakenByPoll(false);
        QTRY_COMPARE_WITH_TIMEOUT(packets.count(), 3, 5000);
        QCOMPARE(station.reports.status().outputs, 0);
        QCOMPARE(station.messages.total(), 0);
    }

    void noiseNeverClosesTheLink_data()
    {
        QTest::addColumn<QByteArray>("bytesPerSecond");
        QTest::newRow("10 kB/s") << QByteArray("10000");
        QTest::newRow("100 kB/s") << QByteArray("100000");
    }

    // Stray bytes and malformed packets are no lost device: the link stays
    // open through them while the station polls, and the controller's
    // answers come through once the line is quiet again. Throughout, the
    // position the station holds is the axis's own: a broken report
    // changes nothing.
    void noiseNeverClosesTheLink()
    {
        QFETCH(QByteArray, bytesPerSecond);
        SimulatorProcess simulator({QStringLiteral("--motion-scale"), QStringLiteral("20")});
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        WiredStation station(simulator.device());
        QVERIFY(station.moveTo(1000));
        QTRY_VERIFY_WITH_TIMEOUT((station.requestStatus(), station.reports.status().positionTenths == 10000), 10000);
        QSignalSpy lost(&station.link, &AxisLink::linkLost);
        QSignalSpy packets(&station.link, &AxisLink::packetReceived);
        QSignalSpy changes(&station.reports, &StatusReports::statusChanged);
        // The poll as the station runs it, each tick sending "GET_ALL" and
        // waiting until the port has taken it; the port watches the line.
        station.pollTimer.setInterval(20);
        station.tickThePoll();

        simulator.input("noise " + bytesPerSecond);
        station.pollTimer.setEnabled(true);
        QTest::qWait(2500);
        station.pollTimer.setEnabled(false);
        simulator.input("noise 0");

        QVERIFY2(lost.isEmpty(), lost.isEmpty() ? "" : qPrintable(lost.first().at(0).toString()));
        QVERIFY(station.link.isOpen());
        QCOMPARE(station.messages.errors, QStringList());
        QVERIFY2(packets.count() > 100, qPrintable(QString::number(packets.count())));
        for (const QList<QVariant> &change : changes)
            QCOMPARE(change.at(0).value<MachineStatus>().positionTenths, 10000);
        simulator.input("material 1");
        QTRY_VERIFY_WITH_TIMEOUT((station.requestStatus(), station.reports.status().inputs == 1 + 128), 5000);
        QCOMPARE(station.reports.status().positionTenths, 10000);
    }

    void openFailureCarriesThePortError()
    {
        SerialPortLink link;
        link.setPortName(QStringLiteral("/dev/no-such-axis-port"));
        try {
            link.open();
            QFAIL("opening a missing device succeeded");
        } catch (const StationError &error) {
            const QString saying = QStringLiteral("Не удалось открыть порт \"/dev/no-such-axis-port\": ");
            QVERIFY2(error.message().startsWith(saying) && error.message().size() > saying.size(),
                     qPrintable(error.message()));
        }
        QVERIFY(!link.isOpen());
        QVERIFY_THROWS_EXCEPTION(StationError, link.write(QStringLiteral("UPOR0")));
    }

    // A port that another program holds open (a second station started on
    // the same line) says so, and names the program, rather than the
    // system's text about a permission and the advice on user groups.
    void portHeldByAnotherProgram()
    {
        SimulatorProcess simulator;
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        SerialPortLink holder;
        holder.setPortName(simulator.device());
        holder.open();
        SerialPortLink second;
        second.setPortName(simulator.device());
        try {
            second.open();
            QFAIL("a port held by another program opened a second time");
        } catch (const StationError &error) {
            const QString expected = QStringLiteral("Не удалось открыть порт \"%1\": порт занят другой программой "
                                                    "(процесс %2")
                                         .arg(simulator.device())
                                         .arg(QCoreApplication::applicationPid());
            QVERIFY2(error.message().startsWith(expected), qPrintable(error.message()));
            QVERIFY2(!error.message().contains(QStringLiteral("dialout")), qPrintable(error.message()));
        }
        QVERIFY(!second.isOpen());
        QVERIFY(holder.isOpen());
    }

    // A path that can be no serial port says what it is instead of the
    // system's puzzling text about terminal settings.
    void pathThatIsNoDevice_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("saying");
        QTest::newRow("regular file") << false << QStringLiteral("это обычный файл, а не последовательный порт");
        QTest::newRow("folder") << true << QStringLiteral("это папка, а не последовательный порт");
    }
    void pathThatIsNoDevice()
    {
        QFETCH(bool, folder);
        QFETCH(QString, saying);
        QTemporaryDir dir;
        QString path = dir.path();
        if (!folder) {
            QFile file(dir.filePath(QStringLiteral("COMPORT")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            path = file.fileName();
        }
        SerialPortLink link;
        link.setPortName(path);
        try {
            link.open();
            QFAIL("a path that is no device opened");
        } catch (const StationError &error) {
            QCOMPARE(error.message(), QStringLiteral("Не удалось открыть порт \"%1\": %2").arg(path, saying));
        }
        QVERIFY(!link.isOpen());
    }

    // The automatic machine: a piece arrives at the raised stop; lowering the
    // stop cuts it (saw out on, material off); saw out then clears.
    void automaticCycle()
    {
        SimulatorProcess simulator({QStringLiteral("--auto"), QStringLiteral("--motion-scale"), QStringLiteral("50"),
                                    QStringLiteral("--material-delay"), QStringLiteral("50"),
                                    QStringLiteral("--cut-delay"), QStringLiteral("50"), QStringLiteral("--saw-out"),
                                    QStringLiteral("300")});
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        WiredStation station(simulator.device());
        const auto pollUntilInputs = [&](int din) {
            QTRY_VERIFY_WITH_TIMEOUT((station.requestStatus(), station.reports.status().inputs == din), 10000);
        };

        QVERIFY(station.moveTo(300));
        QVERIFY(station.send(&CommandChannel::raiseStop));
        pollUntilInputs(1 + 128);
        QCOMPARE(station.reports.status().positionTenths, 3000);
        QCOMPARE(station.reports.status().outputs, 1);

        QVERIFY(station.send(&CommandChannel::lowerStop));
        pollUntilInputs(1 + 4);
        pollUntilInputs(1);
        QCOMPARE(station.reports.status().outputs, 0);
    }
};

QTEST_GUILESS_MAIN(AxisLinkPtyTest)
#include "tst_axis_link_pty.moc"
