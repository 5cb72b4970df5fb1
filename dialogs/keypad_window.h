#pragma once

#include "dialogs/keypad_sender.h"

#include <QWidget>

class CommandChannel;
class OperatorMessages;
class QLineEdit;
class QToolButton;
struct StationSettings;

// The keypad window "Ручной ввод": big buttons to type a length and send the
// stop straight to it. It lives for the whole run, hidden until the main
// window's hand button shows it, and does not block the main window.
class KeypadWindow : public QWidget
{
    Q_OBJECT
public:
    KeypadWindow(CommandChannel &channel, const StationSettings &settings, OperatorMessages &messages,
                 QWidget *parent = nullptr);

    QLineEdit *lengthEntry = nullptr;
    // Digits 1 to 9 in three rows, then "." (10), "0" (11) and send (12).
    QToolButton *key1 = nullptr;
    QToolButton *key2 = nullptr;
    QToolButton *key3 = nullptr;
    QToolButton *key4 = nullptr;
    QToolButton *key5 = nullptr;
    QToolButton *key6 = nullptr;
    QToolButton *key7 = nullptr;
    QToolButton *key8 = nullptr;
    QToolButton *key9 = nullptr;
    QToolButton *pointKey = nullptr;
    QToolButton *key0 = nullptr;
    QToolButton *sendButton = nullptr;
    // Backspace.
    QToolButton *backspaceButton = nullptr;
    // Closes the keypad without sending, for a gloved finger that cannot hit
    // the title bar's cross.
    QToolButton *cancelButton = nullptr;

    void sendEntry();
    void eraseLastCharacter();
    void sendOnEnter();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildLayout();
    void connectHandlers();
    void clearEntry();
    void clearEntryOnActivation();
    void rememberFocusWindow(QWindow *window);

    KeypadSender m_sender;
    OperatorMessages &m_messages;
    // Whether the window that had the focus before this one was a modal box
    // (an error about this window's own entry): coming back from it keeps the
    // entry so the operator can correct it.
    bool m_returningFromModalBox = false;
};
