/*
 * Appends 25 lines more than a trace can hold and checks that the oldest 25 are gone, that the
 * rest keep their order at both ends, and that lineAppended still fired once for each append.
 */
#include "core/trace_log.h"

#include <QSignalSpy>
#include <QTest>

class TestTraceLog : public QObject
{
    Q_OBJECT
private slots:
    // A whole shift of positions keeps only the most recent lines, in order.
    void keepsTheMostRecentLines()
    {
        TraceLog trace;
        QSignalSpy appended(&trace, &TraceLog::lineAppended);
        const int total = TraceLog::MaxLines + 25;
        for (int i = 0; i < total; ++i)
            trace.appendLine(QString::number(i));
        QCOMPARE(trace.lines().size(), TraceLog::MaxLines);
        QCOMPARE(trace.lines().first(), QStringLiteral("25"));
        QCOMPARE(trace.lines().last(), QString::number(total - 1));
        QCOMPARE(appended.count(), total);
    }
};

QTEST_GUILESS_MAIN(TestTraceLog)
#include "tst_trace_log.moc"
