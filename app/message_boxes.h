#pragma once

#include "core/operator_messages.h"

class QWidget;

// The operator messages as real modal message boxes.
class MessageBoxes : public OperatorMessages
{
public:
    void setParentWindow(QWidget *parent) { m_parent = parent; }

    void showError(const QString &text) override;
    void showErrorChoice(const QString &text) override;
    void showMessage(const QString &text) override;

private:
    QWidget *m_parent = nullptr;
};
