#include "app/trace_view_feed.h"
#include "core/trace_log.h"

#include <QPlainTextEdit>
#include <QTest>

// The trace view shows the kept trace lines whether they came while it was
// shown or while it was hidden.
class TestTraceViewFeed : public QObject
{
    Q_OBJECT

private slots:
    void viewShowsTheKeptLines()
    {
        TraceLog trace;
        trace.appendLine(QStringLiteral("before the view"));
        QPlainTextEdit view;
        view.setMaximumBlockCount(TraceLog::MaxLines);
        new TraceViewFeed(trace, &view);

        // Hidden: a whole job's lines, more than are kept.
        for (int i = 0; i < TraceLog::MaxLines + 10; ++i)
            trace.appendLine(QStringLiteral("hidden %1").arg(i));
        view.show();
        QCOMPARE(view.toPlainText(), trace.lines().join(u'\n'));
        QCOMPARE(view.textCursor().atEnd(), true);

        // Shown: lines go straight in.
        trace.appendLine(QStringLiteral("shown"));
        QCOMPARE(view.toPlainText(), trace.lines().join(u'\n'));

        // Hidden and shown again without new lines: unchanged.
        view.hide();
        view.show();
        QCOMPARE(view.toPlainText(), trace.lines().join(u'\n'));
        view.hide();
        trace.appendLine(QStringLiteral("hidden again"));
        view.show();
        QCOMPARE(view.toPlainText(), trace.lines().join(u'\n'));
    }
};

QTEST_MAIN(TestTraceViewFeed)
#include "tst_trace_view_feed.moc"
