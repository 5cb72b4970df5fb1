#pragma once

#include "core/operator_messages.h"

#include <QTextStream>

// Stands in for the message boxes in unattended runs: nobody is there to
// close a box, so each one is counted and printed on standard error instead.
class CountingMessages : public OperatorMessages
{
public:
    void showError(const QString &text) override { report(QStringLiteral("error box"), text); }
    void showMessage(const QString &text) override { report(QStringLiteral("message box"), text); }

    int count() const { return m_count; }

private:
    void report(const QString &kind, const QString &text)
    {
        ++m_count;
        QTextStream(stderr) << kind << ": " << text << Qt::endl;
    }

    int m_count = 0;
};
