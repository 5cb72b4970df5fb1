#pragma once

#include "operator_messages.h"

#include <QStringList>

// Stands in for the message boxes: records what the operator would have seen.
class RecordingMessages : public OperatorMessages
{
public:
    void showError(const QString &text) override { errors << text; }
    void showErrorChoice(const QString &text) override { errorChoices << text; }
    void showMessage(const QString &text) override { messages << text; }

    int total() const { return int(errors.size() + errorChoices.size() + messages.size()); }
    void clear()
    {
        errors.clear();
        errorChoices.clear();
        messages.clear();
    }

    QStringList errors;
    QStringList errorChoices;
    QStringList messages;
};
