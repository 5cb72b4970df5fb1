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
    void showMessage(const QString &text) override { record(messages, text); }

    int total() const { return int(errors.size() + messages.size()); }
    void clear()
    {
        errors.clear();
        messages.clear();
    }

    QStringList errors;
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
