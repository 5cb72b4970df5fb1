/*
 * Lays out the manual entry window and passes what is typed to m_sender. The keys edit the text of
 * lengthEntry, which is the only store of the entry; the send button and Enter hand that text over
 * and differ in what follows success: the first hides the window, the second empties the field.
 * Activating the window also empties the field, unless focus is coming back from a modal window,
 * which rememberFocusWindow() keeps track of.
 */
#include "dialogs/keypad_window.h"

#include "core/handler_guard.h"
#include "dialogs/dialog_icons.h"
#include "dialogs/glove_touch.h"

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

KeypadWindow::KeypadWindow(CommandChannel &channel, const StationSettings &settings, OperatorMessages &messages,
                           QWidget *parent)
    : QWidget(parent, Qt::Window), m_sender(channel, settings), m_messages(messages)
{
    // The layout must come first: connectHandlers() and clearEntry() use the widgets it creates.
    buildLayout();
    connectHandlers();
    clearEntry();
}

void KeypadWindow::buildLayout()
{
    setObjectName(QStringLiteral("keypadWindow"));
    setWindowTitle(QStringLiteral("Ручной ввод"));
    // The keypad's grid as designed, with a row below it for the cancel button.
    setFixedSize(389, 600);
    sizeForGloves(this);
    // Centres the window in the part of the screen left free by task bars; without a screen it
    // stays at its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    lengthEntry = new QLineEdit(this);
    lengthEntry->setObjectName(QStringLiteral("lengthEntry"));
    lengthEntry->setAccessibleName(QStringLiteral("Длина, мм"));
    lengthEntry->setGeometry(16, 16, 241, 96);
    lengthEntry->setFont(pixelFont(QStringLiteral("Arial"), 75));

    const auto makeButton = [this](const QString &name, QRect geometry) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setGeometry(geometry);
        // Touching a key must leave the typing focus in the entry.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    backspaceButton = makeButton(QStringLiteral("backspaceButton"), QRect(259, 16, 105, 105));
    backspaceButton->setIcon(backspaceIcon());
    backspaceButton->setIconSize(QSize(80, 80));
    backspaceButton->setAccessibleName(QStringLiteral("Стереть"));

    // Holds the addresses of the member pointers, so the loop below can assign each member. The
    // order must match captions and names, since one index serves all three.
    QToolButton **const grid[] = {&key1, &key2, &key3, &key4,     &key5, &key6,
                                  &key7, &key8, &key9, &pointKey, &key0, &sendButton};
    const int columns[] = {16, 136, 256};
    const int rows[] = {136, 232, 328, 424};
    const QString captions[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                QStringLiteral("9"), QStringLiteral("."), QStringLiteral("0"), QString()};
    const QString names[] = {QStringLiteral("key1"),     QStringLiteral("key2"), QStringLiteral("key3"),
                             QStringLiteral("key4"),     QStringLiteral("key5"), QStringLiteral("key6"),
                             QStringLiteral("key7"),     QStringLiteral("key8"), QStringLiteral("key9"),
                             QStringLiteral("pointKey"), QStringLiteral("key0"), QStringLiteral("sendButton")};
    QPalette digitPalette = palette();
    digitPalette.setColor(QPalette::ButtonText, QColor(0x00, 0x00, 0x80));
    // Three keys to a row: i = 10 gives column 10 % 3 = 1 and row 10 / 3 = 3, so key0 sits at x
    // 136, y 424.
    for (int i = 0; i < 12; ++i) {
        QToolButton *button = makeButton(names[i], QRect(columns[i % 3], rows[i / 3], 108, 85));
        button->setText(captions[i]);
        button->setFont(pixelFont(QStringLiteral("Calibri"), 80));
        button->setPalette(digitPalette);
        *grid[i] = button;
    }
    pointKey->setAccessibleName(QStringLiteral("Точка"));
    // The send button got an empty caption in the loop, so the icon is its face and the accessible
    // name its only wording.
    sendButton->setIcon(sendIcon());
    sendButton->setIconSize(QSize(72, 72));
    sendButton->setAccessibleName(QStringLiteral("Отправить упор"));

    // The grid ends at 424 + 85 = 509; this row runs from 520 to 584, within the fixed height of
    // 600.
    cancelButton = makeButton(QStringLiteral("cancelButton"), QRect(16, 520, 348, 64));
    cancelButton->setText(QStringLiteral("Отмена"));
    cancelButton->setFont(pixelFont(QStringLiteral("Calibri"), 32));
}

void KeypadWindow::connectHandlers()
{
    // A key appends its own caption, so a caption is also input. The text goes to the end wherever
    // the cursor stands. sendButton is left out because it types nothing.
    for (QToolButton *key : {key1, key2, key3, key4, key5, key6, key7, key8, key9, pointKey, key0}) {
        connectGuarded(key, &QToolButton::clicked, this, m_messages,
                       [this, key] { lengthEntry->setText(lengthEntry->text() + key->text()); });
    }
    connectGuarded(sendButton, &QToolButton::clicked, this, m_messages, [this] { sendEntry(); });
    connectGuarded(backspaceButton, &QToolButton::clicked, this, m_messages, [this] { eraseLastCharacter(); });
    connectGuarded(cancelButton, &QToolButton::clicked, this, m_messages, [this] { close(); });
    connectGuarded(lengthEntry, &QLineEdit::returnPressed, this, m_messages, [this] { sendOnEnter(); });
    // Watches the whole application, because the window that takes the focus is known only here,
    // not from this window's own activation event.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &KeypadWindow::rememberFocusWindow);
}

void KeypadWindow::clearEntry()
{
    lengthEntry->clear();
}

// A message box over the keypad, such as one about a refused length, must not cost the operator
// the entry; coming back from an ordinary window starts afresh.
void KeypadWindow::clearEntryOnActivation()
{
    if (!m_returningFromModalBox)
        lengthEntry->clear();
}

void KeypadWindow::rememberFocusWindow(QWindow *window)
{
    // A null window means the focus left the application, and the keypad's own window says nothing
    // about where it came from; both leave the flag alone. So modal box, then keypad keeps the
    // entry, while modal box, main window, keypad clears it.
    if (window && window != windowHandle())
        m_returningFromModalBox = window->isModal();
}

bool KeypadWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        runGuarded(m_messages, [this] { clearEntryOnActivation(); });
    // The activation still goes on to QWidget, whose own handling of it is needed.
    return QWidget::event(event);
}

void KeypadWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the keypad as the cancel button does, sending nothing.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KeypadWindow::sendEntry()
{
    // Hiding happens only when the send reports success; after a refusal the window stays with its
    // entry.
    m_sender.sendAndClose(lengthEntry->text(), [this] { hide(); });
}

void KeypadWindow::eraseLastCharacter()
{
    QString text = lengthEntry->text();
    // On an empty entry chop() changes nothing, so the key is harmless there.
    text.chop(1);
    lengthEntry->setText(text);
}

void KeypadWindow::sendOnEnter()
{
    // A refused length stays for the operator to correct.
    m_sender.sendKeypadPosition(lengthEntry->text(), [this](bool sent) {
        if (sent)
            lengthEntry->clear();
    });
    // Keeps the typing focus in the field for the next length or a correction. An entry that is no
    // number throws above, so this line is then not reached.
    lengthEntry->setFocus();
}
