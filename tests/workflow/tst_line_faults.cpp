#include "controller/axis_units.h"
#include "core/handler_guard.h"
#include "dialogs/keypad_sender.h"
#include "line_rig.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QList<double> FourLengths{1000, 1234.5, 800, 2000};
const QString Poll = QStringLiteral("GET_ALL");

struct StampedWrite
{
    QString text;
    qint64 atMs;
};

// The line with the order ORD1 loaded, the event log open, and every write
// stamped with the machine's time.
struct FaultRig
{
    FaultRig()
    {
        if (!rig.ready())
            return;
        rig.events.open(logs.path());
        rig.link.onWrite = [this](const QString &text) { writes.append({text, rig.clock.nowMs()}); };
        rig.jobFile = writeJob(jobs.path(), QStringLiteral("ORD1"), FourLengths);
        rig.pressJobButton();
        rig.settle();
        loaded = rig.messages.total() == 0 && rig.workflow->session.currentIndex() == 0;
    }

    // Milliseconds from the last status request before the first write of
    // text from index from on, to that write; -1 when there is none.
    qint64 pollGapBefore(const QString &text, qsizetype from) const
    {
        qint64 lastPollMs = -1;
        for (qsizetype i = 0; i < writes.size(); ++i) {
            if (writes.at(i).text == Poll)
                lastPollMs = writes.at(i).atMs;
            else if (i >= from && writes.at(i).text == text)
                return lastPollMs < 0 ? -1 : writes.at(i).atMs - lastPollMs;
        }
        return -1;
    }

    QString eventLog() const
    {
        QFile log(rig.events.filePath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    LineRig rig;
    QTemporaryDir jobs;
    QTemporaryDir logs;
    QList<StampedWrite> writes;
    bool loaded = false;
};

using Act = std::function<void(FaultRig &, KeypadSender &)>;

} // namespace

Q_DECLARE_METATYPE(Act)

// Faults of the line found on the machine, one row each: the command
// stream's pauses around the status poll, and which piece a cut belongs to.
class LineFaultsTest : public QObject
{
    Q_OBJECT
private slots:
    // The controller tells commands apart only by the pauses between them:
    // no status request falls inside the pauses before a sequence's first
    // command (a request came 0.8 to 2.9 ms before the advance's first
    // target, and 10 ms before a keypad length).
    void pollKeepsAwayFromASequence_data()
    {
        QTest::addColumn<Act>("act");
        QTest::addColumn<QString>("firstCommand");
        QTest::addColumn<int>("atLeastMs");
        const QString keypadPos = QStringLiteral("setPos") + QString::number(39295);
        QTest::newRow("the machine's advance: 100 ms") << Act([](FaultRig &f, KeypadSender &) {
            f.rig.layPiece();
            QVERIFY(f.rig.stopDown());
            f.rig.run(300);
            f.writes.clear();
            f.rig.cut();
        }) << QStringLiteral("setPos39295") << 100;
        QTest::newRow("the keypad's send button: 100 + 150 ms") << Act([](FaultRig &f, KeypadSender &keypad) {
            f.writes.clear();
            keypad.sendAndClose(QStringLiteral("1234.5"), [] {});
        }) << keypadPos << 250;
        QTest::newRow("the keypad's Enter: 150 ms") << Act([](FaultRig &f, KeypadSender &keypad) {
            f.writes.clear();
            keypad.sendKeypadPosition(QStringLiteral("1234.5"), [](bool) {});
        }) << keypadPos << 150;
    }
    void pollKeepsAwayFromASequence()
    {
        QFETCH(Act, act);
        QFETCH(QString, firstCommand);
        QFETCH(int, atLeastMs);
        FaultRig f;
        QVERIFY(f.loaded);
        KeypadSender keypad(f.rig.channel, f.rig.settings);
        f.rig.run(1000);
        act(f, keypad);
        if (QTest::currentTestFailed())
            return;
        // A poll that has just gone out stands for the one the row looks at.
        f.writes.prepend({Poll, f.rig.clock.nowMs()});
        f.rig.run(3000);
        const qint64 gap = f.pollGapBefore(firstCommand, 1);
        QVERIFY2(gap >= atLeastMs, qPrintable(QStringLiteral("%1 ms from the poll to %2").arg(gap).arg(firstCommand)));
        QCOMPARE(f.rig.messages.total(), 0);
    }

    // A piece cut at a length sent by hand is booked as a cut by hand, with
    // its own length, not as the current position's piece: the position
    // stays current and unmarked and nothing advances (it was booked as
    // position 2 of the order, which turned green, and the station moved on).
    void pieceCutAtAKeypadLength_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("positionsPiece");
        QTest::newRow("another length: a cut by hand") << QStringLiteral("850") << false;
        QTest::newRow("the position's own length: its piece") << QStringLiteral("1000") << true;
    }
    void pieceCutAtAKeypadLength()
    {
        QFETCH(QString, entry);
        QFETCH(bool, positionsPiece);
        FaultRig f;
        QVERIFY(f.loaded);
        KeypadSender keypad(f.rig.channel, f.rig.settings);
        keypad.sendAndClose(entry, [] {});
        f.rig.run(1000);
        f.rig.layPiece();
        QVERIFY(f.rig.stopDown());
        f.rig.cut();
        f.rig.run(3000);

        const OrderSession &session = f.rig.workflow->session;
        QCOMPARE(session.positions().at(0).cut, positionsPiece);
        QCOMPARE(session.currentIndex(), positionsPiece ? 1 : 0);
        QCOMPARE(f.rig.record(), positionsPiece ? QStringList{QStringLiteral("ORD1 #1 cut /4")} : QStringList());
        if (!positionsPiece)
            QTRY_VERIFY(f.eventLog().contains(QStringLiteral("Порезано вручную: 850 мм, ось 8500")));
        QCOMPARE(f.rig.messages.total(), 0);
    }
};

QTEST_MAIN(LineFaultsTest)
#include "tst_line_faults.moc"
