#pragma once

#include "app/message_boxes.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

class QMessageBox;

// The operator messages of a scripted run. A message the script asked for is
// shown as the station's real message box, grabbed into a picture once it
// has been laid out and painted, and closed; any other message is written to
// standard error and kept, so the run can fail instead of taking pictures of
// a station in an error state.
class CapturedMessages : public OperatorMessages
{
public:
    CapturedMessages();

    void setParentWindow(QWidget *parent) { m_boxes.setParentWindow(parent); }

    // The next message shows as a real box and is saved as a PNG at path.
    void captureNextBox(const QString &path) { m_capturePath = path; }
    // Whether the box asked for has been saved. The box returns at once and
    // is grabbed from the event loop: wait for this, not for the message.
    bool captured() const { return m_capturePath.isEmpty(); }

    QStringList unexpected() const { return m_unexpected; }

    void showError(const QString &text) override;
    void showMessage(const QString &text) override;

private:
    void route(const QString &text, void (MessageBoxes::*show)(const QString &));
    void grabWhenPainted();

    MessageBoxes m_boxes;
    QString m_capturePath;
    QStringList m_unexpected;
    // The box being captured and the timer that looks at it until it has
    // been painted a few times.
    QPointer<QMessageBox> m_box;
    QTimer m_watcher;
    int m_ticksSeen = 0;
};
