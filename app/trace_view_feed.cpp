/*
 * Passes trace lines straight to a visible, up-to-date view; otherwise a flag records the gap and
 * the next show event rebuilds the whole text.
 */
#include "app/trace_view_feed.h"

#include "core/trace_log.h"

#include <QEvent>
#include <QPlainTextEdit>

TraceViewFeed::TraceViewFeed(TraceLog &trace, QPlainTextEdit *view) : QObject(view), m_trace(trace), m_view(view)
{
    connect(&trace, &TraceLog::lineAppended, this, &TraceViewFeed::append);
    view->installEventFilter(this);
    // Lines logged before the connection was made count as missed too.
    m_behind = !trace.lines().isEmpty();
}

void TraceViewFeed::append(const QString &line)
{
    // Appending while behind would put the new line after a gap.
    if (m_view->isVisible() && !m_behind)
        m_view->appendPlainText(line);
    else
        m_behind = true;
}

bool TraceViewFeed::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show && m_behind) {
        m_view->setPlainText(m_trace.lines().join(u'\n'));
        m_view->moveCursor(QTextCursor::End);
        m_behind = false;
    }
    return QObject::eventFilter(watched, event);
}
