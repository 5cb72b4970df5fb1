#pragma once

#include <QToolButton>

// A machine button of the main window: the operator's word for what it
// does in large letters ("Упор вверх"), and under it, small, the command it
// sends as the controller's documentation names it ("UPOR1"). The button's
// text, and so its accessible name, is the operator's word.
class CommandButton : public QToolButton
{
    Q_OBJECT
public:
    CommandButton(const QString &words, const QString &command, QWidget *parent = nullptr);

    const QString &command() const { return m_command; }

    // The state the button sets is the one the axis was last told: the
    // button shows pressed, framed in green, until the other one is sent.
    void setHolds(bool holds);
    bool holds() const { return m_holds; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont commandFont() const;

    QString m_command;
    bool m_holds = false;
};
