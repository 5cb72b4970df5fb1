#pragma once

#include <QPushButton>

class FailureNotice;
class OperatorMessages;

// The failure notice on the main window: a large red button with the
// notice's lines, hidden while nothing fails. Pressing it acknowledges the
// notice, which hides it until the next failure.
class FailureNoticeView : public QPushButton
{
    Q_OBJECT
public:
    // Made with its parent window: shown on its own it would be a window of its own.
    FailureNoticeView(FailureNotice &notice, OperatorMessages &messages, QWidget *parent);

private:
    void showNotice();

    FailureNotice &m_notice;
};
