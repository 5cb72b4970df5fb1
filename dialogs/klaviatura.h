#pragma once

#include "keypad_sender.h"

#include <QWidget>

class AxisLink;
class CommandChannel;
class OperatorMessages;
class QLineEdit;
class QToolButton;
class StationTimer;
struct StationSettings;

// The keypad window "Ручной ввод": big buttons to type a length and send the
// stop straight to it. It lives for the whole run, hidden until the main
// window's hand button shows it, and does not block the main window.
class TKlaviatura : public QWidget
{
    Q_OBJECT
public:
    TKlaviatura(CommandChannel &channel, AxisLink &link, const StationSettings &settings, StationTimer &Timer1,
                OperatorMessages &messages, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;
    // Digits 1 to 9 in three rows, then "." (10), "0" (11) and send (12).
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QToolButton *SpeedButton7 = nullptr;
    QToolButton *SpeedButton8 = nullptr;
    QToolButton *SpeedButton9 = nullptr;
    QToolButton *SpeedButton10 = nullptr;
    QToolButton *SpeedButton11 = nullptr;
    QToolButton *SpeedButton12 = nullptr;
    // Backspace.
    QToolButton *SpeedButton13 = nullptr;

    void SpeedButton12Click();
    void SpeedButton13Click();
    void Edit1Enter();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildLayout();
    void connectHandlers();
    void FormCreate();
    void FormActivate();
    void rememberFocusWindow(QWindow *window);

    KeypadSender m_sender;
    OperatorMessages &m_messages;
    // Whether the window that had the focus before this one was a modal box
    // (an error about this window's own entry): coming back from it keeps the
    // entry so the operator can correct it.
    bool m_returningFromModalBox = false;
};
