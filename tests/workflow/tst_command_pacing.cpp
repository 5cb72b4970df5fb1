#include "controller/axis_units.h"
#include "database/station_database.h"
#include "dialogs/keypad_sender.h"
#include "tests/support/axis_fixture.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"
#include "wired_workflow.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Poll = QStringLiteral("GET_ALL");

using Writes = QList<StampedPortLink::Write>;

QStringList textsOf(const Writes &writes)
{
    QStringList texts;
    for (const StampedPortLink::Write &write : writes)
        texts << write.text;
    return texts;
}

// A fast status poll: a pause that ends with the poll timer switched on shows on the
// line as the gap before the poll timer's first poll, one interval later.
constexpr int PollIntervalMs = 10;

// The example axis and no stickers.
StationSettings pacingSettings()
{
    StationSettings settings = exampleChannelSettings();
    settings.pollIntervalMs = PollIntervalMs;
    return settings;
}

// the poll timer comes back pauseMs after the last command; its first tick polls.
PacedSequence thenPoll(PacedSequence sequence, int pauseMs)
{
    sequence.last().pauseAfterMs = pauseMs + PollIntervalMs;
    sequence.append({Poll, 0});
    return sequence;
}

// The same command sent n times with the same pause between.
PacedSequence repeatedCommand(const QString &command, int times, int pauseMs)
{
    PacedSequence sequence(times, PacedCommand{command, pauseMs});
    sequence.last().pauseAfterMs = 0;
    return sequence;
}

// Making a position current: its target through the guarded send twice, then
// the stop up twice, 150 ms between all eight writes.
PacedSequence positionSends(const QString &setPos)
{
    PacedSequence sequence = repeatedCommand(setPos, 4, 150);
    sequence.last().pauseAfterMs = 150;
    return sequence + repeatedCommand(QStringLiteral("UPOR1"), 4, 150);
}

// The workflow and the keypad on the line of an axis simulator that changes
// its inputs only when a test says so.
struct PacingStation
{
    PacingStation(StationDatabase &database, const QString &startDir, const QString &jobFile)
        : wired(database, pacingSettings(), startDir, simulator.device(), jobFile)
    {}

    SimulatorProcess simulator;
    WiredWorkflow wired;
    KeypadSender keypad{wired.channel, wired.settings};
    qsizetype firstWrite = 0;

    // The commands from here on are the ones the row looks at.
    void markStart() { firstWrite = wired.link.writes.size(); }

    void waitFor(const char *what, const std::function<bool()> &condition)
    {
        QTRY_VERIFY2_WITH_TIMEOUT(condition(),
                                  qPrintable(QLatin1String(what) + QStringLiteral(", line open: ") +
                                             QString::number(wired.link.isOpen()) + QStringLiteral(", messages: ") +
                                             wired.messages.errors.join(u'|')),
                                  10000);
    }

    void awaitPoll()
    {
        const qsizetype before = wired.link.writes.size();
        waitFor("a poll", [this, before] {
            for (qsizetype i = before; i < wired.link.writes.size(); ++i) {
                if (wired.link.writes.at(i).text == Poll)
                    return true;
            }
            return false;
        });
    }

    // A target sent through the guarded send: the controller holds the
    // working speeds and an operator's target, and the status poll runs.
    void sendTarget()
    {
        wired.channel.play(wired.channel.moveTo(1234.5L));
        wired.settle();
    }

    // The job imported and its first position current; the status poll runs.
    void loadOrder() { wired.pressJobButton(); }

    // A piece laid against the stop: the stop goes down for it.
    void layPiece()
    {
        simulator.input("material 1");
        waitFor("the lowering",
                [this] { return wired.workflow.session.piece().has_value() && !wired.channel.sequenceRunning(); });
    }

    // The piece under the stop is cut: material gone, saw out. The next
    // tick books the cut and advances; the row starts at that tick's poll.
    void cutPiece()
    {
        const PositionRef cutAt = wired.workflow.session.currentRef();
        // The tick has sent its status request before it books the cut.
        const QMetaObject::Connection marking = QObject::connect(&wired.workflow.session, &OrderSession::positionMarked,
                                                                 [this] { firstWrite = wired.link.writes.size() - 1; });
        simulator.input("material 0");
        simulator.input("sawout 1");
        waitFor("the cut", [this, cutAt] {
            const OrderSession &session = wired.workflow.session;
            return !session.piece() && session.positions().at(cutAt.index).cut && !wired.channel.sequenceRunning();
        });
        QObject::disconnect(marking);
    }

    // What the station wrote since the mark, and what the simulator received.
    Writes written() const { return wired.link.writes.mid(firstWrite); }
    QStringList received() const { return simulator.loggedTexts().mid(firstWrite); }
};

// Finds the expected commands one after the other and checks that from the
// end of each command to the start of the next the station waited at least
// the nominal pause. Polls may come before the first command and after the
// last (the poll timer runs while no sequence plays), but none among them
// other than those expected: no status request goes out inside a sequence or
// its pauses.
void checkPacing(const Writes &writes, const PacedSequence &expected)
{
    const QString sent = textsOf(writes).join(u' ');
    qsizetype first = 0;
    while (first < writes.size() && writes.at(first).text == Poll && expected.first().text != Poll)
        ++first;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const qsizetype at = first + i;
        QVERIFY2(at < writes.size() && writes.at(at).text == expected.at(i).text,
                 qPrintable(
                     QStringLiteral("%1 expected as command %2 in %3").arg(expected.at(i).text).arg(i + 1).arg(sent)));
    }
    for (qsizetype next = first + expected.size(); next < writes.size(); ++next)
        QVERIFY2(writes.at(next).text == Poll,
                 qPrintable(writes.at(next).text + QStringLiteral(" after the sequence in ") + sent));
    for (qsizetype i = 1; i < expected.size(); ++i) {
        const int nominal = expected.at(i - 1).pauseAfterMs;
        const double waited = writes.at(first + i).startMs - writes.at(first + i - 1).endMs;
        QVERIFY2(waited >= nominal, qPrintable(QStringLiteral("%1 ms before %2 (command %3), nominal %4 ms")
                                                   .arg(waited)
                                                   .arg(expected.at(i).text)
                                                   .arg(i + 1)
                                                   .arg(nominal)));
    }
}

// One paced sequence: drives the station and says what the line must show.
using Drive = std::function<PacedSequence(PacingStation &)>;

} // namespace

Q_DECLARE_METATYPE(Drive)

// Every paced sequence of the station on the axis simulator's line: the
// commands carry no terminator, so the pauses between them are part of the
// protocol, and each must be at least its nominal length. The pauses are
// measured where the station writes, from the end of one command to the start
// of the next; the simulator's command log shows that each command arrived on
// its own and in order. The log's time stamps are taken when the simulator
// wakes up to read, which on a busy machine comes over a hundred milliseconds
// late and would make a kept pause look short.
class CommandPacingTest : public QObject
{
    Q_OBJECT

    TempStation m_station;
    QTemporaryDir m_jobs;
    QString m_jobFile;
    StationDatabase m_database;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_station.isValid(), qPrintable(m_station.error()));
        m_jobFile = copySampleOrder(QStringLiteral("240119"), m_jobs.path());
        QVERIFY2(!m_jobFile.isEmpty(), "build the sample_job target first");
        m_database.connect(m_station.databasePath());
    }

    void gapsOnTheLine_data()
    {
        QTest::addColumn<Drive>("drive");
        QTest::newRow("start-up download") << Drive([](PacingStation &s) {
            s.wired.channel.play(s.wired.channel.startupDownload(CommandChannel::PollAfter::Off));
            return startupDownload();
        });
        QTest::newRow("homing download, then the poll timer") << Drive([](PacingStation &s) {
            runGuarded(s.wired.messages, [&s] { s.wired.workflow.manual.zeroAndHome(); });
            s.awaitPoll();
            return thenPoll(homingDownload(), 100);
        });
        QTest::newRow("settings zero homing, then the poll timer") << Drive([](PacingStation &s) {
            s.wired.channel.play(s.wired.channel.homeWithZero(1234.5L));
            s.awaitPoll();
            return thenPoll({{QStringLiteral("setZERO39295"), 100},
                             {QStringLiteral("setSpeed3000"), 100},
                             {QStringLiteral("setAccel5000"), 100},
                             {QStringLiteral("setjitter2"), 100},
                             {QStringLiteral("goHOME"), 0}},
                            100);
        });
        QTest::newRow("working download before a guarded send") << Drive([](PacingStation &s) {
            s.wired.channel.play(s.wired.channel.raiseStop());
            return workingDownloadThen(QStringLiteral("UPOR1"));
        });
        QTest::newRow("stop up by hand: two guarded sends") << Drive([](PacingStation &s) {
            s.sendTarget();
            s.markStart();
            runGuarded(s.wired.messages, [&s] { s.wired.workflow.manual.raiseStop(); });
            return repeatedCommand(QStringLiteral("UPOR1"), 4, 150);
        });
        QTest::newRow("position made current") << Drive([](PacingStation &s) {
            s.loadOrder();
            s.markStart();
            s.wired.choosePosition(2);
            return positionSends(s.wired.setPosOf(2));
        });
        QTest::newRow("stop lowered under a piece") << Drive([](PacingStation &s) {
            s.sendTarget();
            s.markStart();
            s.layPiece();
            PacedSequence lowering = repeatedCommand(QStringLiteral("UPOR0"), 4, 150);
            lowering[1].pauseAfterMs = 300;
            return lowering;
        });
        // From the poll of the tick that saw the cut: 100 ms, Next, 500 ms,
        // and the poll timer only after all of it.
        QTest::newRow("advance: 100 ms, then Next") << Drive([](PacingStation &s) {
            s.loadOrder();
            s.layPiece();
            s.cutPiece();
            s.awaitPoll();
            return PacedSequence{{Poll, 100}} + thenPoll(positionSends(s.wired.setPosOf(1)), 500);
        });
        QTest::newRow("advance at the last position: its pauses, then the poll timer") << Drive([](PacingStation &s) {
            s.loadOrder();
            s.wired.choosePosition(4);
            s.layPiece();
            s.cutPiece();
            s.awaitPoll();
            return thenPoll({{Poll, 0}}, 100 + 500);
        });
        QTest::newRow("keypad send: 250 ms, then the guarded send") << Drive([](PacingStation &s) {
            s.sendTarget();
            s.markStart();
            // The last poll before the operator presses send.
            s.wired.channel.requestStatus();
            s.keypad.sendAndClose(QStringLiteral("1234.5"), [] {});
            const QString setPos = QStringLiteral("setPos") + mmToPulses(s.wired.settings, 1234.5L);
            return PacedSequence{{Poll, 250}, {setPos, 150}, {setPos, 0}};
        });
    }
    void gapsOnTheLine()
    {
        QFETCH(Drive, drive);
        PacingStation s(m_database, m_station.dir(), m_jobFile);
        QVERIFY2(s.simulator.error().isEmpty(), qPrintable(s.simulator.error()));

        const PacedSequence expected = drive(s);
        if (QTest::currentTestFailed())
            return;
        s.wired.settle();
        s.wired.pollTimer.setEnabled(false);
        QCOMPARE(s.wired.messages.total(), 0);
        checkPacing(s.written(), expected);
        if (QTest::currentTestFailed())
            return;
        // The controller got each write as a command of its own, in order.
        QTRY_COMPARE_WITH_TIMEOUT(s.received().size(), s.written().size(), 10000);
        QCOMPARE(s.received(), textsOf(s.written()));
    }
};

QTEST_MAIN(CommandPacingTest)
#include "tst_command_pacing.moc"
