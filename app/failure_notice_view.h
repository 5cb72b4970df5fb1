#pragma once

#include <QPushButton>

class FailureNotice;
class OperatorMessages;

// The failure notice on the main window: a large red button with the
// notice's lines, hidden while nothing fails. Pressing it acknowledges the
// notice, which hides it until the next failure.
//
// It lies over the top of its place (the position's picture), as wide as
// the place and as high as its lines, at most the place's height, and takes
// no part in the window's layout: however long its lines, it never widens
// or heightens the window. The lines carry outside text of any length (a
// picture's path, a printer's queue, the database engine's message): they
// wrap at word boundaries and, for a word longer than a line, within it.
class FailureNoticeView : public QPushButton
{
    Q_OBJECT
public:
    FailureNoticeView(FailureNotice &notice, OperatorMessages &messages, QWidget *place);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showNotice();
    void fitToPlace();

    FailureNotice &m_notice;
    QString m_lines; // as shown, without the button's mnemonic escapes
};
