/*
 * Lets the operator type a length with big keys or a keyboard and hands the text to the sender.
 * The digit keys only append to the entry's text. The send key passes that text on together with a
 * callback that hides the window, while Enter sends it and leaves the window open for the next
 * length. Activating the window empties the entry, unless the last other window with the focus was
 * modal; a flag updated on focus changes remembers that.
 */
#include "klaviatura.h"

#include "dialog_icons.h"
#include "handler_guard.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

namespace {

QFont pixelFont(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

} // namespace

TKlaviatura::TKlaviatura(CommandChannel &channel, AxisLink &link, const StationSettings &settings, StationTimer &Timer1,
                         OperatorMessages &messages, QWidget *parent)
    : QWidget(parent, Qt::Window), m_sender(channel, link, settings, Timer1), m_messages(messages)
{
    // The layout comes first: the handlers connect to buttons that are null until it has run.
    buildLayout();
    connectHandlers();
    FormCreate();
}

void TKlaviatura::buildLayout()
{
    setObjectName(QStringLiteral("Klaviatura"));
    setWindowTitle(QStringLiteral("Ручной ввод"));
    setFixedSize(389, 528);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The entry is the first child made, and the keys refuse the focus, so typing goes here.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(16, 16, 241, 96);
    Edit1->setFont(pixelFont(QStringLiteral("Arial"), 75));

    const auto makeButton = [this](const QString &name, QRect geometry) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setGeometry(geometry);
        // Touching a key must leave the typing focus in the entry.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    SpeedButton13 = makeButton(QStringLiteral("SpeedButton13"), QRect(259, 16, 105, 105));
    SpeedButton13->setIcon(backspaceIcon());
    SpeedButton13->setIconSize(QSize(80, 80));

    // Pointers to the members, in key order, let one loop create the buttons and fill the named
    // fields. Index 10 gives column 10 % 3 = 1 and row 10 / 3 = 3, so "0" stands at (136, 424).
    QToolButton **const grid[] = {&SpeedButton1, &SpeedButton2,  &SpeedButton3,  &SpeedButton4,
                                  &SpeedButton5, &SpeedButton6,  &SpeedButton7,  &SpeedButton8,
                                  &SpeedButton9, &SpeedButton10, &SpeedButton11, &SpeedButton12};
    const int columns[] = {16, 136, 256};
    const int rows[] = {136, 232, 328, 424};
    const QString captions[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                QStringLiteral("9"), QStringLiteral("."), QStringLiteral("0"), QString()};
    QPalette digitPalette = palette();
    digitPalette.setColor(QPalette::ButtonText, QColor(0x00, 0x00, 0x80));
    for (int i = 0; i < 12; ++i) {
        QToolButton *button =
            makeButton(QStringLiteral("SpeedButton%1").arg(i + 1), QRect(columns[i % 3], rows[i / 3], 108, 85));
        button->setText(captions[i]);
        button->setFont(pixelFont(QStringLiteral("Calibri"), 80));
        button->setPalette(digitPalette);
        *grid[i] = button;
    }
    SpeedButton12->setIcon(sendIcon());
    SpeedButton12->setIconSize(QSize(72, 72));
}

void TKlaviatura::connectHandlers()
{
    // A key types its own caption, so changing a caption changes what is typed. The send key has
    // an empty caption and is left out. The character goes to the end of the text, wherever the
    // cursor stands.
    for (QToolButton *key : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6,
                             SpeedButton7, SpeedButton8, SpeedButton9, SpeedButton10, SpeedButton11}) {
        connectGuarded(key, &QToolButton::clicked, this, m_messages,
                       [this, key] { Edit1->setText(Edit1->text() + key->text()); });
    }
    connectGuarded(SpeedButton12, &QToolButton::clicked, this, m_messages, [this] { SpeedButton12Click(); });
    connectGuarded(SpeedButton13, &QToolButton::clicked, this, m_messages, [this] { SpeedButton13Click(); });
    connectGuarded(Edit1, &QLineEdit::returnPressed, this, m_messages, [this] { Edit1Enter(); });
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TKlaviatura::rememberFocusWindow);
}

void TKlaviatura::FormCreate()
{
    Edit1->clear();
}

void TKlaviatura::FormActivate()
{
    // After an error box the refused length is still there to correct; coming from an ordinary
    // window starts with an empty entry.
    if (!m_returningFromModalBox)
        Edit1->clear();
}

void TKlaviatura::rememberFocusWindow(QWindow *window)
{
    // A null window means that no window of this application has the focus, and this window's own
    // activation says nothing about where the focus came from. Both leave the flag alone, so it
    // still describes the last other window.
    if (window && window != windowHandle())
        m_returningFromModalBox = window->isModal();
}

bool TKlaviatura::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        runGuarded(m_messages, [this] { FormActivate(); });
    return QWidget::event(event);
}

void TKlaviatura::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the keypad as a dialog's does, sending nothing.
    if (event->key() == Qt::Key_Escape) {
        // Closing only hides the widget, so it can be shown again.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TKlaviatura::SpeedButton12Click()
{
    m_sender.sendAndClose(Edit1->text(), [this] { hide(); });
}

void TKlaviatura::SpeedButton13Click()
{
    QString text = Edit1->text();
    // Chopping an empty text leaves it empty.
    text.chop(1);
    Edit1->setText(text);
}

void TKlaviatura::Edit1Enter()
{
    // A refused length stays for the operator to correct.
    if (m_sender.SendKeypadPosition(Edit1->text()))
        Edit1->clear();
    // The focus returns to the entry whether the length was sent or refused, so typing can go on
    // at once.
    Edit1->setFocus();
}
