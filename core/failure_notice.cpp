/*
 * Folds repeated failures into one counted entry per kind. A separate list remembers which kinds
 * have had their box; it outlasts an entry that clears, and only acknowledgement empties it.
 */
#include "core/failure_notice.h"

#include "core/event_log.h"
#include "core/operator_messages.h"

#include <algorithm>

FailureNotice::FailureNotice(OperatorMessages &messages, EventLog &log, QObject *parent)
    : QObject(parent), m_messages(messages), m_log(log)
{}

void FailureNotice::report(const QString &kind, const QString &reason)
{
    const QString headline = kind + QStringLiteral(": ");
    // For kind "A", the reason "A: no paper" is kept as "no paper", so the headline is not doubled
    // in box, log or notice.
    const QString detail = reason.startsWith(headline) ? reason.mid(headline.size()) : reason;
    auto failure =
        std::find_if(m_failing.begin(), m_failing.end(), [&kind](const Failure &f) { return f.kind == kind; });
    if (failure == m_failing.end())
        failure = m_failing.insert(m_failing.end(), Failure{kind, 0, QString()});
    ++failure->count;
    failure->lastReason = detail;
    m_log.write(kind + QStringLiteral(" (") + QString::number(failure->count) + QStringLiteral("): ") + detail);
    // Marked when the box is queued, not when it is shown, so a second report before the event
    // loop runs queues no other.
    if (!m_boxShown.contains(kind)) {
        m_boxShown << kind;
        // Queued: a box waits for the operator, the print sequence must not.
        const QString message = headline + detail;
        QMetaObject::invokeMethod(
            this, [this, message] { m_messages.showError(message); }, Qt::QueuedConnection);
    }
    emit changed();
}

void FailureNotice::cleared(const QString &kind)
{
    const auto failure =
        std::find_if(m_failing.cbegin(), m_failing.cend(), [&kind](const Failure &f) { return f.kind == kind; });
    // A kind that is not failing leaves no log line and no signal, so this may be called after
    // every success.
    if (failure == m_failing.cend())
        return;
    m_log.write(kind + QStringLiteral(": сбой прошёл (сбоев: ") + QString::number(failure->count) + u')');
    m_failing.erase(failure);
    emit changed();
}

void FailureNotice::acknowledge()
{
    // Ahead of the early return: a kind that cleared by itself has no entry but is still marked
    // here.
    m_boxShown.clear();
    if (m_failing.isEmpty())
        return;
    // One log line, however many kinds were failing.
    m_log.write(QStringLiteral("Оператор принял уведомление: ") + text().replace(u'\n', QStringLiteral("; ")));
    // Emptied after the log line, since text() builds it from these entries.
    m_failing.clear();
    emit changed();
}

QString FailureNotice::text() const
{
    QStringList lines;
    for (const Failure &failure : m_failing)
        lines << failure.kind + QStringLiteral(" (") + QString::number(failure.count) + QStringLiteral("): ") +
                     failure.lastReason;
    return lines.join(u'\n');
}
