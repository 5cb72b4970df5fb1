#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class EventLog;
class OperatorMessages;

// A failure that comes back at every position (a print that fails each time)
// as one notice instead of a box per occurrence. Every occurrence goes to the
// event log and is counted; the first of a kind since the operator last
// acknowledged the notice shows one box, later ones only count, also after
// the failure cleared and came back. The main window shows text() where the
// operator presses it to acknowledge.
class FailureNotice : public QObject
{
    Q_OBJECT
public:
    FailureNotice(OperatorMessages &messages, EventLog &log, QObject *parent = nullptr);

    // One occurrence. kind is the failure's headline ("Этикетка не
    // напечатана"), reason what went wrong this time; a reason that already
    // begins with its headline and ": " (a whole message) is taken without
    // it. A box is shown once the event loop runs again: the caller goes on.
    void report(const QString &kind, const QString &reason);
    // The failure has gone (the next print worked): its line goes.
    void cleared(const QString &kind);
    // The operator pressed the notice: every line goes, and the next
    // occurrence of any kind shows its box again.
    void acknowledge();

    // One line per failing kind, "<kind> (<count>): <last reason>", in the
    // order they began; empty when nothing fails.
    QString text() const;

signals:
    void changed();

private:
    struct Failure
    {
        QString kind;
        int count = 0;
        QString lastReason;
    };

    OperatorMessages &m_messages;
    EventLog &m_log;
    QList<Failure> m_failing;
    // The kinds whose box was shown since the last acknowledgement.
    QStringList m_boxShown;
};
