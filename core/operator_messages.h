#pragma once

#include <QString>
#include <QTimer>

// Everything the station tells the operator in a box goes through here, so
// the windows show real message boxes and the tests put a recorder in their
// place (no test ever blocks on a modal box).
class OperatorMessages
{
public:
    virtual ~OperatorMessages() = default;

    // The standard error box: the text of an error that ended a handler.
    virtual void showError(const QString &text) = 0;
    // A plain modal message box with an OK button.
    virtual void showMessage(const QString &text) = 0;
};

// Shows a plain message once the event loop runs again: for news that must
// not hold up the handler that found it (a modal box waits for the operator).
inline void showMessageLater(OperatorMessages &messages, const QString &text)
{
    QTimer::singleShot(0, [&messages, text] { messages.showMessage(text); });
}
