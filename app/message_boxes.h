#pragma once

#include "core/operator_messages.h"

class QWidget;

// The operator messages as real message boxes. They are modal for the
// operator's windows but never hold the code that shows them: a box shown
// from inside a command sequence's pause would otherwise hold the sequence,
// the poll and the automatic cycle until the operator closed it.
class MessageBoxes : public OperatorMessages
{
public:
    void setParentWindow(QWidget *parent) { m_parent = parent; }

    void showError(const QString &text) override;
    void showMessage(const QString &text) override;

    // The standard error box, returning once the operator has closed it: for
    // a refusal to start, shown before the program ends and before any event
    // loop runs (a box that did not wait would never be seen).
    void showErrorBeforeExit(const QString &text);

private:
    QWidget *m_parent = nullptr;
};
