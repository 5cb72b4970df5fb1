/*
 * Feeds made-up command lists to auditPositions and compares the counts it returns with those of
 * the row. The lists are put together from startup() and position(), which give the traffic of a
 * sound run. Each row after the first spoils one thing: a target left out, repeated, cut short or
 * foreign, or the stop lowered too often or not at all. The expected targets are 100, 200 and 300,
 * in that order, for all rows.
 */
#include "tools/soak/command_log_audit.h"

#include <QTest>

// The soak's verdict rests on this audit: it must see every way a position can
// go wrong on the line, and nothing in a clean run.
class TestCommandLogAudit : public QObject
{
    Q_OBJECT

    // One position as the station puts it on the line: the target four times,
    // the stop up, polls, then the stop lowered for the piece.
    static QStringList position(const QString &setPos, int lowerWrites = 4)
    {
        // A poll splits the four target writes two and two, so the audit has to count the burst
        // across it.
        QStringList commands{setPos, setPos, QStringLiteral("GET_ALL"), setPos, setPos};
        commands << QStringLiteral("UPOR1") << QStringLiteral("UPOR1") << QStringLiteral("UPOR1")
                 << QStringLiteral("UPOR1") << QStringLiteral("GET_ALL");
        for (int i = 0; i < lowerWrites; ++i)
            commands << QStringLiteral("UPOR0");
        return commands;
    }

    static QStringList startup()
    {
        // This lowering comes before any target and must not be held against a position: the clean
        // row still expects no wrong lowerings.
        return {QStringLiteral("setZERO0"), QStringLiteral("UPOR0"), QStringLiteral("GET_ALL")};
    }

private slots:
    void audit_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("repeated");
        QTest::addColumn<int>("unexpected");
        QTest::addColumn<int>("shortBursts");
        QTest::addColumn<int>("wrongLowerings");

        const QString a = QStringLiteral("setPos100"), b = QStringLiteral("setPos200"), c = QStringLiteral("setPos300");
        QTest::newRow("clean") << startup() + position(a) + position(b) + position(c) << 3 << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("middle position skipped") << position(a) + position(c) << 2 << 1 << 0 << 0 << 0 << 0;
        // Both missing targets count as skipped although nothing follows them: 3 expected, 1 sent,
        // 2 skipped.
        QTest::newRow("run ends early") << position(a) << 1 << 2 << 0 << 0 << 0 << 0;
        QTest::newRow("position sent again after its cut")
            << position(a) + position(b) + position(b) + position(c) << 3 << 0 << 1 << 0 << 0 << 0;
        // Eight writes of b with no stop between them are one repeat, not a burst of the wrong
        // size; sent stays at 3, since b counts once.
        QTest::newRow("position sent again at once")
            << position(a) + QStringList{b, b, b, b} + position(b) + position(c) << 3 << 0 << 1 << 0 << 0 << 0;
        // b is written twice instead of four times, yet still counts as sent; the short burst is
        // the one thing reported.
        QTest::newRow("half a position") << position(a) + QStringList{b,
                                                                      b,
                                                                      QStringLiteral("UPOR0"),
                                                                      QStringLiteral("UPOR0"),
                                                                      QStringLiteral("UPOR0"),
                                                                      QStringLiteral("UPOR0")} +
                                                position(c)
                                         << 3 << 0 << 0 << 0 << 1 << 0;
        QTest::newRow("stop lowered twice") << position(a, 8) + position(b) + position(c) << 3 << 0 << 0 << 0 << 0 << 1;
        QTest::newRow("stop never lowered") << position(a, 0) + position(b) + position(c) << 3 << 0 << 0 << 0 << 0 << 1;
        QTest::newRow("target of another job")
            << position(a) + position(QStringLiteral("setPos999")) + position(b) + position(c) << 3 << 0 << 0 << 1 << 0
            << 0;
    }

    void audit()
    {
        QFETCH(QStringList, commands);
        const QStringList expected{QStringLiteral("setPos100"), QStringLiteral("setPos200"),
                                   QStringLiteral("setPos300")};
        const PositionAudit result = auditPositions(commands, expected, 4, 4);
        QTEST(result.positionsSent, "sent");
        QTEST(result.skipped, "skipped");
        QTEST(result.repeated, "repeated");
        QTEST(result.unexpected, "unexpected");
        QTEST(result.wrongBurstSize, "shortBursts");
        QTEST(result.wrongLowerings, "wrongLowerings");
        // Ties the verdict to the row's name: another row with a sound run would need this
        // comparison widened.
        QCOMPARE(result.clean(), QTest::currentDataTag() == QByteArrayLiteral("clean"));
        QCOMPARE(result.firstProblem.isEmpty(), result.clean());
    }
};

QTEST_GUILESS_MAIN(TestCommandLogAudit)
#include "tst_command_log_audit.moc"
