#pragma once

#include <QObject>

class QPlainTextEdit;
class TraceLog;

// Feeds the trace lines to the trace view. Laying a line out in the view
// costs far more than keeping it, and an import traces a line per position:
// while the view is hidden the lines only go to the trace log, and the view
// catches up from the log's kept lines when it is shown. What the view shows
// is the same either way.
class TraceViewFeed : public QObject
{
    Q_OBJECT
public:
    TraceViewFeed(TraceLog &trace, QPlainTextEdit *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void append(const QString &line);

    TraceLog &m_trace;
    QPlainTextEdit *m_view;
    bool m_behind = false;
};
