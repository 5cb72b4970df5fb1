#include "controller/link_supervisor.h"
#include "controller/status_reports.h"
#include "tests/support/channel_rig.h"
#include "tests/support/paced_writes.h"
#include "tests/support/recording_link.h"
#include "tests/support/virtual_clock.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString Report = QStringLiteral("GET_ALL;getIn 1;Pos 31830;setOut 0");
const QString LossReason = QStringLiteral("Связь с контроллером оси потеряна, порт \"/dev/axis\" закрыт: hang-up");
const QString NoDevice = QStringLiteral("Не удалось открыть порт \"/dev/axis\": No such file or directory");

// The supervisor over a recording link, wired as the main window wires it.
struct Station : ChannelRig<RecordingLink>
{
    StatusReports reports{settings, trace};
    LinkSupervisor supervisor{link, channel, reports, pollTimer, messages};

    explicit Station(bool portPresent) : ChannelRig(true)
    {
        link.setOpen(false);
        if (!portPresent)
            link.openRefusal = NoDevice;
        QObject::connect(&link, &AxisLink::packetReceived, &reports, &StatusReports::readPacket);
    }
};

} // namespace

// On the virtual clock: retries and staleness pass in station time.
class LinkSupervisorTest : public QObject
{
    Q_OBJECT
    VirtualClock m_clock;

private slots:
    // Lost while answering, down for several retries, back: one message, the
    // start-up download again with its pauses, polling on, and "answering"
    // only once a complete report has come.
    void lossThenReturn()
    {
        Station s(true);
        QSignalSpy states(&s.supervisor, &LinkSupervisor::stateChanged);
        s.supervisor.openAtStartUp();
        s.settle();
        comparePacing(s.link, startupDownload());
        QVERIFY(!s.pollTimer.isEnabled()); // as the station always started
        s.link.injectPacket(Report);
        QCOMPARE(s.supervisor.state(), LinkSupervisor::LinkState::Answering);
        QVERIFY(s.supervisor.reportsCurrent());
        QVERIFY(s.supervisor.lastReportTime().has_value());

        s.pollTimer.setEnabled(true);
        s.link.openRefusal = NoDevice;
        s.link.loseLink(LossReason);
        QCOMPARE(s.supervisor.state(), LinkSupervisor::LinkState::Lost);
        QVERIFY(!s.supervisor.reportsCurrent());
        m_clock.advance(4 * LinkSupervisor::ReconnectEveryMs);
        QCOMPARE(s.messages.errors, QStringList{LossReason});
        QCOMPARE(s.messages.total(), 1);

        s.link.clear();
        s.link.openRefusal.clear();
        QList<bool> pollOnAtWrite;
        s.link.onWrite = [&](const QString &) { pollOnAtWrite << s.pollTimer.isEnabled(); };
        m_clock.advance(LinkSupervisor::ReconnectEveryMs);
        QVERIFY(s.link.isOpen());
        QCOMPARE(s.link.opens, 2);
        s.settle();
        comparePacing(s.link, startupDownload());
        // No status request can come between the paced commands; polling
        // resumes after them.
        QVERIFY(!pollOnAtWrite.contains(true));
        QVERIFY(s.pollTimer.isEnabled());
        QCOMPARE(s.messages.total(), 1);

        // A controller that answers garbage keeps the link waiting.
        for (const QString &garbage : {QStringLiteral("GET_ALL;getIn x;Pos 5;setOut 0"), QStringLiteral("GET_ALL"),
                                       QStringLiteral("GET_ALL;getIn 1;Pos 5"), QStringLiteral("\x01\xff")})
            s.link.injectPacket(garbage);
        QCOMPARE(s.supervisor.state(), LinkSupervisor::LinkState::WaitingForReport);
        QVERIFY(!s.supervisor.reportsCurrent());
        s.link.injectPacket(Report);
        QCOMPARE(s.supervisor.state(), LinkSupervisor::LinkState::Answering);
        // Waiting, answering, lost, waiting again, answering again.
        QCOMPARE(states.size(), 5);
    }

    // A station started without its port: one message, nothing written,
    // and usable once the port appears.
    void lateController()
    {
        Station s(false);
        s.supervisor.openAtStartUp();
        QCOMPARE(s.messages.errors.size(), 1);
        QVERIFY(s.messages.errors.first().startsWith(NoDevice));
        QCOMPARE(s.supervisor.state(), LinkSupervisor::LinkState::NoPort);
        m_clock.advance(3 * LinkSupervisor::ReconnectEveryMs);
        QVERIFY(s.link.writes.isEmpty());
        QCOMPARE(s.messages.total(), 1);

        s.link.openRefusal.clear();
        m_clock.advance(LinkSupervisor::ReconnectEveryMs);
        s.settle();
        comparePacing(s.link, startupDownload());
        QVERIFY(s.pollTimer.isEnabled());
        QCOMPARE(s.supervisor.state(), LinkSupervisor::LinkState::WaitingForReport);
    }

    // The port is back while a sequence plays (here one of 10.5 s of
    // pause): the retries pass it by, the download goes out at the first
    // retry after it has ended, and nothing of the two overlaps.
    void reconnectWaitsForARunningSequence()
    {
        Station s(true);
        s.supervisor.openAtStartUp();
        s.settle();
        s.link.clear();
        s.link.loseLink(LossReason);
        bool ended = false;
        s.channel.play(CommandSequence().pause(10500), [&ended](CommandScheduler::Outcome outcome) {
            ended = outcome == CommandScheduler::Outcome::Completed;
        });
        m_clock.advance(10000);
        QCOMPARE(s.link.opens, 1);
        QVERIFY(s.link.writes.isEmpty());
        m_clock.advance(LinkSupervisor::ReconnectEveryMs);
        QVERIFY(ended);
        QCOMPARE(s.link.opens, 2);
        s.settle();
        QCOMPARE(s.link.texts(), commandTexts(startupDownload()));
        QCOMPARE(s.messages.errors, QStringList{LossReason});
    }

    void figuresGoStaleAfterAFewPollIntervals_data()
    {
        QTest::addColumn<int>("pollMs");
        QTest::addColumn<int>("staleAfterMs");
        QTest::newRow("fast poll: the floor") << 100 << LinkSupervisor::StaleAfterAtLeastMs;
        QTest::newRow("slow poll: intervals") << 1000 << 1000 * LinkSupervisor::StaleAfterPollIntervals;
    }
    // Current while the reports keep coming, the state told once; stale the
    // moment the last report is older than allowed, not at some later look.
    void figuresGoStaleAfterAFewPollIntervals()
    {
        QFETCH(int, pollMs);
        QFETCH(int, staleAfterMs);
        Station s(true);
        s.pollTimer.setInterval(pollMs);
        s.supervisor.openAtStartUp();
        QSignalSpy states(&s.supervisor, &LinkSupervisor::stateChanged);
        for (int report = 0; report < 30; ++report) {
            s.link.injectPacket(Report);
            m_clock.advance(pollMs);
            QVERIFY(s.supervisor.reportsCurrent());
        }
        QCOMPARE(states.size(), 1);

        s.link.injectPacket(Report);
        QSignalSpy changes(&s.supervisor, &LinkSupervisor::changed);
        m_clock.advance(staleAfterMs);
        QVERIFY(s.supervisor.reportsCurrent()); // exactly as old as allowed
        m_clock.advance(2);
        QVERIFY(!s.supervisor.reportsCurrent());
        QCOMPARE(changes.size(), 1);
        // Still answering: only the figures are stale.
        QCOMPARE(s.supervisor.state(), LinkSupervisor::LinkState::Answering);
        QCOMPARE(states.size(), 1);
        s.link.injectPacket(Report);
        QVERIFY(s.supervisor.reportsCurrent());
        // Stale again the same time after this report.
        m_clock.advance(staleAfterMs + 2);
        QVERIFY(!s.supervisor.reportsCurrent());
    }
};

QTEST_GUILESS_MAIN(LinkSupervisorTest)
#include "tst_link_supervisor.moc"
