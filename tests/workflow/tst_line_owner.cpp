#include "controller/axis_units.h"
#include "core/handler_guard.h"
#include "line_rig.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QList<double> FourLengths{1000, 1234.5, 800, 2000};

// What the machine was told to go to, as the order's positions.
int timesSentTo(const LineRig &rig, long double mm)
{
    return int(rig.commands().count(QStringLiteral("setPos") + mmToPulses(rig.settings, mm)));
}

} // namespace

// Which piece is under the stop, and so what a cut books and whether the
// station moves on, when the operator, the saw and the line act at once.
// Each row has a timing column: how long after the operator's action (in
// machine milliseconds) the saw cuts, so that the cut lands before, inside
// or after the position run the action starts.
class LineOwnerTest : public QObject
{
    Q_OBJECT
private slots:
    // The operator moves on (Next, or a touch on another position) while a
    // piece lies against the lowered stop; then the saw cuts it.
    void operatorMovesOnWithThePieceInPlace_data()
    {
        QTest::addColumn<int>("chosen"); // the position touched; -1 for Next
        QTest::addColumn<int>("cutAfterMs");
        QTest::addColumn<int>("stayAt");
        QTest::addColumn<double>("neverSentMm"); // where a second advance would go
        const QList<std::pair<const char *, int>> timings{{"cut at once", 0},
                                                          {"cut during the first target send", 100},
                                                          {"cut between the targets", 320},
                                                          {"cut during the stop-up sends", 700},
                                                          {"cut after the run", 2500}};
        for (const auto &[timing, ms] : timings) {
            QTest::addRow("Next, %s", timing) << -1 << ms << 1 << 800.0;
            QTest::addRow("another position, %s", timing) << 2 << ms << 2 << 2000.0;
        }
    }
    void operatorMovesOnWithThePieceInPlace()
    {
        QFETCH(int, chosen);
        QFETCH(int, cutAfterMs);
        QFETCH(int, stayAt);
        QFETCH(double, neverSentMm);
        LineRig rig;
        QTemporaryDir jobs;
        QVERIFY(loadFourPositions(rig, jobs));
        rig.layPiece();
        QVERIFY(rig.stopDown());
        rig.at(cutAfterMs, [&rig] { rig.cut(); });
        runGuarded(rig.messages, [&rig, chosen] {
            if (chosen < 0)
                rig.workflow->nextPressed();
            else
                rig.workflow->sequencer.goToPosition(chosen);
        });
        rig.run(5000);

        QCOMPARE(rig.record(), QStringList{QStringLiteral("ORD1 #1 cut /4")});
        QCOMPARE(rig.workflow->session.currentIndex(), stayAt); // the operator's choice stands
        QCOMPARE(timesSentTo(rig, neverSentMm), 0);             // no second advance
        QVERIFY(rig.workflow->session.positions().at(0).cut);
        QVERIFY(!rig.workflow->session.positions().at(stayAt).cut);
        QCOMPARE(rig.messages.total(), 0);
    }

    // Material on, then off with no saw: the piece was taken away. The
    // position sent again raises the stop, and the piece laid again lowers it.
    void pieceTakenAwayAndLaidAgain()
    {
        LineRig rig;
        QTemporaryDir jobs;
        QVERIFY(loadFourPositions(rig, jobs));
        rig.layPiece();
        QVERIFY(rig.stopDown());
        // Taken away once the stop is down; the poll sees it go before the
        // operator touches the position.
        QVERIFY(rig.settle());
        rig.takePieceAway();
        rig.run(500);
        runGuarded(rig.messages, [&rig] { rig.workflow->sequencer.goToPosition(0); });
        QVERIFY(rig.settle());
        rig.run(500);
        rig.layPiece();
        QVERIFY(rig.stopDown());

        QCOMPARE(rig.lowerings(), 2);
        QCOMPARE(rig.record(), QStringList());
        rig.cut();
        rig.run(3000);
        QCOMPARE(rig.record(), QStringList{QStringLiteral("ORD1 #1 cut /4")});
        QCOMPARE(rig.workflow->session.currentIndex(), 1);
    }

    void cutWhileAnotherOrderLoads_data() { cutTimings(); }
    void cutWhileAnotherOrderLoads()
    {
        QFETCH(int, cutAfterMs);
        LineRig rig;
        QTemporaryDir jobs;
        QVERIFY(!writeJob(jobs.path(), QStringLiteral("ORD2"), {1500, 1600, 1700}).isEmpty());
        QVERIFY(loadFourPositions(rig, jobs));
        QCOMPARE(rig.workflow->session.orders().size(), 2);
        rig.layPiece();
        QVERIFY(rig.stopDown());
        rig.at(cutAfterMs, [&rig] { rig.cut(); });
        runGuarded(rig.messages, [&rig] { rig.workflow->sequencer.openOrder(1); });
        rig.run(5000);

        QCOMPARE(rig.record(), QStringList{QStringLiteral("ORD1 #1 cut /4")});
        QCOMPARE(rig.workflow->session.order().name, QStringLiteral("ORD2"));
        QCOMPARE(rig.workflow->session.currentIndex(), 0);
        QCOMPARE(timesSentTo(rig, 1600), 0);
        QCOMPARE(timesSentTo(rig, 1500), 4); // ORD2's first position, sent once
    }

    // The saw cuts while the operator is picking a job file: the cut is the
    // old order's, and the new job starts at its first position and stays.
    void cutWhileAJobIsChosen()
    {
        LineRig rig;
        QTemporaryDir jobs;
        QVERIFY(loadFourPositions(rig, jobs));
        QTemporaryDir next;
        const QString nextJob = writeJob(next.path(), QStringLiteral("ORD9"), {1500, 1600});
        rig.layPiece();
        QVERIFY(rig.stopDown());
        rig.jobDialog = [&rig, &nextJob] {
            rig.cut();
            rig.run(1500);
            // A copy: the file stays the test's.
            // NOLINTNEXTLINE(performance-no-automatic-move)
            return nextJob;
        };
        rig.pressJobButton();
        rig.run(5000);

        QVERIFY(rig.record().startsWith(QStringLiteral("ORD1 #1 cut /4")));
        QCOMPARE(rig.workflow->session.order().name, QStringLiteral("ORD9"));
        QCOMPARE(rig.workflow->session.currentIndex(), 0);
        QCOMPARE(timesSentTo(rig, 1600), 0);
        QVERIFY(!rig.record().join(u'|').contains(QStringLiteral("ORD9")));
    }

    // The port reopened: the start-up download leaves the homing speed in the
    // controller. Nothing lowers until the operator sends the position again,
    // and that send downloads the working speed first.
    void reconnectWaitsForTheOperator()
    {
        LineRig rig;
        QTemporaryDir jobs;
        QVERIFY(loadFourPositions(rig, jobs));
        rig.channel.play(rig.channel.startupDownload(CommandChannel::PollAfter::On));
        QVERIFY(rig.settle());
        const qsizetype afterReconnect = rig.commands().size();
        rig.layPiece();
        rig.run(2000);
        QCOMPARE(rig.lowerings(), 0);
        QVERIFY(!rig.workflow->session.piece());

        runGuarded(rig.messages, [&rig] { rig.workflow->sequencer.goToPosition(0); });
        QVERIFY(rig.settle());
        const QStringList resent = rig.commands().mid(afterReconnect);
        QCOMPARE(resent.mid(0, 4), (QStringList{QStringLiteral("setZERO0"), QStringLiteral("setSpeed12500"),
                                                QStringLiteral("setAccel20000"), QStringLiteral("setjitter2")}));
        QVERIFY(rig.stopDown());
    }

    // The saw cuts while the job is being written into the database: the
    // machine's advance waits for the import and then belongs to nothing.
    void cutWhileAJobIsImported()
    {
        LineRig rig;
        QTemporaryDir jobs;
        QVERIFY(loadFourPositions(rig, jobs));
        QTemporaryDir next;
        rig.jobFile = writeJob(next.path(), QStringLiteral("ORD9"), {1500, 1600});
        rig.layPiece();
        QVERIFY(rig.stopDown());
        bool cutDuringImport = false;
        QObject::connect(&rig.workflow->jobs, &JobSelection::importProgressed, &rig.workflow->jobs, [&] {
            if (cutDuringImport)
                return;
            cutDuringImport = true;
            rig.cut();
            rig.run(1500);
        });
        rig.pressJobButton();
        rig.run(5000);

        QVERIFY(cutDuringImport);
        QVERIFY(rig.record().startsWith(QStringLiteral("ORD1 #1 cut /4")));
        QCOMPARE(rig.workflow->session.order().name, QStringLiteral("ORD9"));
        QCOMPARE(rig.workflow->session.currentIndex(), 0);
        QCOMPARE(timesSentTo(rig, 1600), 0);
    }

    // Another file with an order of the same name is another order: its
    // positions start uncut; the same file again keeps its marks.
    void marksBelongToTheirJobFile()
    {
        LineRig rig;
        QTemporaryDir jobs;
        QVERIFY(loadFourPositions(rig, jobs));
        for (int piece = 0; piece < 2; ++piece) {
            rig.layPiece();
            QVERIFY(rig.stopDown());
            rig.cut();
            QVERIFY(rig.runUntil([&rig, piece] { return rig.workflow->session.currentIndex() == piece + 1; }));
            rig.run(1000);
        }
        QTemporaryDir remake;
        rig.jobFile = writeJob(remake.path(), QStringLiteral("ORD1"), {1000, 1234.5, 800, 2100});
        rig.pressJobButton();
        QVERIFY(rig.settle());
        QCOMPARE(rig.workflow->session.cutCount(), 0);
        QCOMPARE(rig.workflow->session.currentIndex(), 0);

        rig.jobFile = QDir(jobs.path()).filePath(QStringLiteral("ORD1.txt"));
        rig.pressJobButton();
        QVERIFY(rig.settle());
        QCOMPARE(rig.workflow->session.cutCount(), 2);
        QCOMPARE(rig.workflow->session.currentIndex(), 2);
    }

    // Each entry counts the positions of its own order.
    void switchingOrdersKeepsEachOrdersCount()
    {
        LineRig rig;
        QTemporaryDir jobs;
        QVERIFY(
            !writeJob(jobs.path(), QStringLiteral("ORD2"), {1500, 1600, 1700, 1800, 1900, 2000, 2100, 2200}).isEmpty());
        QVERIFY(loadFourPositions(rig, jobs));
        runGuarded(rig.messages, [&rig] { rig.workflow->sequencer.openOrder(1); });
        QVERIFY(rig.settle());
        QCOMPARE(rig.record(), QStringList{QStringLiteral("ORD1 #1 skipped /4")});
    }

    // Touching the current position again is still the same visit.
    void currentPositionTouchedAgain()
    {
        LineRig rig;
        QTemporaryDir jobs;
        QVERIFY(loadFourPositions(rig, jobs));
        runGuarded(rig.messages, [&rig] { rig.workflow->sequencer.goToPosition(0); });
        runGuarded(rig.messages, [&rig] { rig.workflow->sequencer.goToPosition(0); });
        rig.run(1000);
        QCOMPARE(rig.record(), QStringList());
    }

    // The cut is on disk (in the journal, or already in the database) before
    // the next position's target goes out: a station killed then finds it at
    // its next start.
    void cutOnDiskBeforeTheAdvance()
    {
        LineRig rig;
        QTemporaryDir jobs;
        QVERIFY(loadFourPositions(rig, jobs));
        const QString nextTarget = QStringLiteral("setPos") + mmToPulses(rig.settings, 1234.5L);
        QString onDiskAtAdvance;
        rig.link.onWrite = [&](const QString &command) {
            if (command == nextTarget && onDiskAtAdvance.isNull()) {
                QFile journal(rig.startFolder.cutJournalPath());
                onDiskAtAdvance =
                    (journal.open(QIODevice::ReadOnly) ? QString::fromUtf8(journal.readAll()) : QString()) +
                    rig.record().join(u'|');
            }
        };
        rig.layPiece();
        QVERIFY(rig.stopDown());
        rig.cut();
        QVERIFY(rig.runUntil([&rig] { return rig.workflow->session.currentIndex() == 1; }));
        QVERIFY2(onDiskAtAdvance.contains(QStringLiteral("ORD1")), qPrintable(onDiskAtAdvance));
    }

private:
    static void cutTimings()
    {
        QTest::addColumn<int>("cutAfterMs");
        QTest::newRow("cut at once") << 0;
        QTest::newRow("cut during the first target send") << 100;
        QTest::newRow("cut between the targets") << 320;
        QTest::newRow("cut during the stop-up sends") << 700;
        QTest::newRow("cut after the run") << 2500;
    }

    // ORD1 with four positions imported through the job button; position 1
    // sent and raised.
    static bool loadFourPositions(LineRig &rig, const QTemporaryDir &jobs)
    {
        if (!rig.ready())
            return false;
        rig.jobFile = writeJob(jobs.path(), QStringLiteral("ORD1"), FourLengths);
        rig.pressJobButton();
        // The start-up download, then the first position.
        const bool settled = rig.settle();
        rig.run(500);
        return settled && rig.messages.total() == 0 && rig.workflow->session.currentIndex() == 0;
    }
};

QTEST_MAIN(LineOwnerTest)
#include "tst_line_owner.moc"
