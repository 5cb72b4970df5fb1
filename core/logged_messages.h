#pragma once

#include "core/event_log.h"
#include "core/operator_messages.h"

// Every message box the operator sees, also written to the event log with
// its text, before it is shown (a box may stay open for a long time).
class LoggedMessages : public OperatorMessages
{
public:
    LoggedMessages(OperatorMessages &shown, EventLog &log) : m_shown(shown), m_log(log) {}

    void showError(const QString &text) override
    {
        m_log.write(QStringLiteral("Ошибка: ") + text);
        m_shown.showError(text);
    }
    void showMessage(const QString &text) override
    {
        m_log.write(QStringLiteral("Сообщение: ") + text);
        m_shown.showMessage(text);
    }

private:
    OperatorMessages &m_shown;
    EventLog &m_log;
};
