#pragma once

#include "core/operator_messages.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

// Stands in for the message boxes: records what the operator would have seen.
class RecordingMessages : public OperatorMessages
{
public:
    void showError(const QString &text) override { record(errors, text); }
    void showErrorChoice(const QString &text) override { record(errorChoices, text); }
    void showMessage(const QString &text) override { record(messages, text); }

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

    // Above 0, every message stays "open" that long before it returns, with
    // the event loop running as under a modal box: ticks, packets and queued
    // requests run inside it, nested in whatever showed the message.
    int boxOpenMs = 0;

private:
    void record(QStringList &shown, const QString &text)
    {
        shown << text;
        if (boxOpenMs <= 0)
            return;
        QEventLoop box;
        QTimer::singleShot(boxOpenMs, &box, &QEventLoop::quit);
        box.exec();
    }
};
