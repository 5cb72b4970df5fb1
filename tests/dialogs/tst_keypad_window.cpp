/*
 * Drives the real keypad window through simulated clicks and key presses and compares what reaches
 * a recording line, which messages were raised, and whether the window stays open. Each test gets
 * a fresh station: the window hands a length to the command channel, the scheduler plays the
 * resulting sequence, and the link records the texts written. A send is only started by the click
 * or key press, so tests let the scheduler settle before they read the line. The poll timer is
 * part of the outcome too: it runs while the operator types, is off during the writes of a send,
 * and has to be on again afterwards.
 */
#include "controller/command_channel.h"
#include "core/station_settings.h"
#include "core/station_timer.h"
#include "core/trace_log.h"
#include "dialogs/keypad_window.h"
#include "tests/dialogs/touch_checks.h"
#include "tests/support/axis_fixture.h"
#include "tests/support/recording_link.h"
#include "tests/support/recording_messages.h"
#include "tests/support/virtual_clock.h"

#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The keypad with everything it talks to: the worked example's axis (about
// 31.83 pulses per mm: 1000 mm is 31830 pulses, 2500.5 mm is 79593), a
// working range of 150 to 6000 mm, and a recording line in place of the port.
struct KeypadStation
{
    KeypadStation()
    {
        // The limits are set when the window already exists and holds only what it was given at
        // construction, so these tests rely on it taking the limits from the settings at the time
        // of a send.
        settings.minLengthMm = QStringLiteral("150");
        settings.maxLengthMm = QStringLiteral("6000");
        // The working download went out already: a send is the command twice.
        channel.play(channel.lowerStop());
        // The download has to play out before the line is cleared. Otherwise its commands would
        // turn up among those of the first send, and tests compare the whole recorded list.
        settle();
        link.clear();
        // The poll runs as the operator types; the window itself never touches it.
        pollTimer.setEnabled(true);
    }

    // Members are built in this order and destroyed in reverse. The scheduler takes the link, the
    // timer and the messages, the channel takes the scheduler, and the window takes the channel,
    // so each must stand below what it is given.
    StationSettings settings = exampleAxis();
    TraceLog trace;
    RecordingMessages messages;
    RecordingLink link;
    StationTimer pollTimer{100, false};
    CommandScheduler scheduler{link, pollTimer, messages};
    CommandChannel channel{link, settings, scheduler, trace, messages};
    KeypadWindow window{channel, settings, messages};

    // Lets the sequences the keypad started play to their end.
    void settle() { QVERIFY(settleScheduler(scheduler)); }
};

// Shows the window and waits until the platform has really given it the
// focus: activation arrives as a later event, and isActiveWindow() can
// answer true before it does.
[[nodiscard]] bool activate(QWidget *window)
{
    // Showing comes first because it creates the window handle. Before that the handle is null and
    // would equal a null focus window, so the wait could end with nothing focused. The result is
    // false when the focus does not arrive within the wait's time limit.
    window->show();
    window->activateWindow();
    return QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
}

// The texts expected on the line for one send, since the command is written two times:
// "setPos31830" gives a list of two equal entries.
QStringList twice(const QString &command)
{
    return {command, command};
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, not just every function, so no row sees
// the entry, messages or line of the row before. A slot ending in _data fills the table for the
// slot of the same name.
class TestKeypadWindow : public QObject
{
    Q_OBJECT
    VirtualClock m_clock;

private slots:
    void init();
    void cleanup();

    void layoutAsDesigned();
    void sendButtonSendsTheTypedLengthAndCloses();
    void enterSendsAndStaysOpen_data();
    void enterSendsAndStaysOpen();
    void backspace_data();
    void backspace();
    void comingBackFromTheMainWindowEmptiesTheEntry();
    void comingBackFromAModalBoxKeepsTheEntry();
    void emptyEntrySendsNothing();
    void badEntry_data();
    void badEntry();
    void failedSend_data();
    void failedSend();
    void closesWithoutSending_data();
    void closesWithoutSending();
    void fitForAGlovedOperator();
    void anyLocaleSendsTheSameLength_data();
    void anyLocaleSendsTheSameLength();

private:
    void typeOnKeypad(const QString &keys);

    // Declared below the clock, so that the station and its timers are destroyed before it.
    std::unique_ptr<KeypadStation> m_station;
};

void TestKeypadWindow::init()
{
    m_station = std::make_unique<KeypadStation>();
    // If the window does not get the focus, the check fails here and Qt Test skips the test body,
    // so key presses are not blamed for a missing focus.
    QVERIFY(activate(&m_station->window));
}

void TestKeypadWindow::cleanup()
{
    // Destroys the old station before init() builds the next one. Assigning over it would build
    // the new window while the old one still existed.
    m_station.reset();
}

void TestKeypadWindow::typeOnKeypad(const QString &keys)
{
    // Takes only digits and points. Any other character has a digit value of -1 and would index
    // before the start of the array, so tests with letters or commas type into the entry directly.
    KeypadWindow &w = m_station->window;
    // The position in the array is the digit on the key, so the order must stay 0 to 9.
    QToolButton *const digits[] = {w.key0, w.key1, w.key2, w.key3, w.key4, w.key5, w.key6, w.key7, w.key8, w.key9};
    for (const QChar key : keys)
        QTest::mouseClick(key == u'.' ? w.pointKey : digits[key.digitValue()], Qt::LeftButton);
}

void TestKeypadWindow::layoutAsDesigned()
{
    KeypadWindow &w = m_station->window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Ручной ввод"));
    // The designed grid, and the cancel row below it.
    QCOMPARE(w.size(), QSize(389, 600));
    // The right edges line up at 364: backspace 259 + 105, send 256 + 108, cancel 16 + 348. The
    // cancel row ends at 520 + 64 = 584, which leaves 16 pixels below it in a window 600 high.
    QCOMPARE(w.lengthEntry->geometry(), QRect(16, 16, 241, 96));
    QCOMPARE(w.backspaceButton->geometry(), QRect(259, 16, 105, 105));
    QCOMPARE(w.key1->geometry(), QRect(16, 136, 108, 85));
    QCOMPARE(w.sendButton->geometry(), QRect(256, 424, 108, 85));
    QCOMPARE(w.cancelButton->geometry(), QRect(16, 520, 348, 64));
    QCOMPARE(w.cancelButton->text(), QStringLiteral("Отмена"));
    QCOMPARE(w.pointKey->text(), QStringLiteral("."));
    QCOMPARE(w.key0->text(), QStringLiteral("0"));
    QVERIFY(!w.sendButton->icon().isNull());
    QVERIFY(!w.backspaceButton->icon().isNull());
    QCOMPARE(w.lengthEntry->font().pixelSize(), 75);
    QCOMPARE(w.key5->font().pixelSize(), 80);
    // QFontInfo tells the font really used, while font() would only repeat the one asked for and
    // hide a substitution.
    QCOMPARE(QFontInfo(w.key5->font()).family(), QStringLiteral("Carlito"));
}

void TestKeypadWindow::sendButtonSendsTheTypedLengthAndCloses()
{
    KeypadStation &s = *m_station;
    QList<bool> pollOnAtWrite;
    // The poll is on again by the time the sequence has settled, so its state has to be noted at
    // the moment of each write.
    s.link.onWrite = [&](const QString &) { pollOnAtWrite << s.pollTimer.isEnabled(); };
    typeOnKeypad(QStringLiteral("2500.5"));
    QCOMPARE(s.window.lengthEntry->text(), QStringLiteral("2500.5"));

    QTest::mouseClick(s.window.sendButton, Qt::LeftButton);
    // The click only starts the send: the window closes once it has gone out.
    QVERIFY(s.link.texts().isEmpty());
    QVERIFY(s.window.isVisible());
    QVERIFY(s.channel.sequenceRunning());
    s.settle();

    // One positioning and nothing else: no stop-up.
    QCOMPARE(s.link.texts(), twice(QStringLiteral("setPos79593")));
    // Two entries for the two writes of the one command, both with the poll held.
    QCOMPARE(pollOnAtWrite, (QList<bool>{false, false}));
    QVERIFY(s.channel.holdsOperatorTarget());
    QVERIFY(!s.window.isVisible());
    QVERIFY(s.pollTimer.isEnabled());
    // Closing by the send button leaves the text in the entry, unlike Enter, which empties it for
    // the next length.
    QCOMPARE(s.window.lengthEntry->text(), QStringLiteral("2500.5"));
    QCOMPARE(s.messages.total(), 0);
}

void TestKeypadWindow::enterSendsAndStaysOpen_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter);
}

void TestKeypadWindow::enterSendsAndStaysOpen()
{
    QFETCH(int, key);
    KeypadStation &s = *m_station;
    QTest::keyClicks(s.window.lengthEntry, QStringLiteral("1000"));
    QTest::keyClick(s.window.lengthEntry, Qt::Key(key));
    s.settle();

    // At about 31.83099 pulses per mm, 1000 mm comes to 31830.99. The expected 31830 shows that
    // the fraction is dropped, not rounded.
    QCOMPARE(s.link.texts(), twice(QStringLiteral("setPos31830")));
    QVERIFY(s.window.isVisible());
    QCOMPARE(s.window.lengthEntry->text(), QString());
    // Retried while events are processed, since the focus may come back to the entry only after
    // the send has finished.
    QTRY_VERIFY(s.window.lengthEntry->hasFocus());
}

void TestKeypadWindow::backspace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::newRow("empty stays empty") << QString() << QString();
    QTest::newRow("last digit goes") << QStringLiteral("12") << QStringLiteral("1");
    QTest::newRow("point goes") << QStringLiteral("3.") << QStringLiteral("3");
}

void TestKeypadWindow::backspace()
{
    QFETCH(QString, typed);
    QFETCH(QString, left);
    typeOnKeypad(typed);
    QTest::mouseClick(m_station->window.backspaceButton, Qt::LeftButton);
    QCOMPARE(m_station->window.lengthEntry->text(), left);
}

void TestKeypadWindow::comingBackFromTheMainWindowEmptiesTheEntry()
{
    typeOnKeypad(QStringLiteral("12"));
    QWidget mainWindow;
    QVERIFY(activate(&mainWindow));
    // Still there while the other window has the focus: the entry is emptied on coming back, not
    // on leaving.
    QCOMPARE(m_station->window.lengthEntry->text(), QStringLiteral("12"));

    QVERIFY(activate(&m_station->window));
    QCOMPARE(m_station->window.lengthEntry->text(), QString());
}

void TestKeypadWindow::comingBackFromAModalBoxKeepsTheEntry()
{
    typeOnKeypad(QStringLiteral("12"));
    // A modal child of the keypad, as a message box would be. The operator returns from it to
    // correct the entry, so the text must survive this change of focus, unlike the one to a
    // separate window.
    QDialog box(&m_station->window);
    box.setModal(true);
    QVERIFY(activate(&box));
    box.close();

    QVERIFY(activate(&m_station->window));
    QCOMPARE(m_station->window.lengthEntry->text(), QStringLiteral("12"));
}

void TestKeypadWindow::emptyEntrySendsNothing()
{
    KeypadStation &s = *m_station;
    // Send with nothing typed acts as a plain close: no error is shown and no command is written.
    QTest::mouseClick(s.window.sendButton, Qt::LeftButton);
    s.settle();
    QVERIFY(s.link.texts().isEmpty());
    QVERIFY(!s.window.isVisible());
    QVERIFY(s.pollTimer.isEnabled());
    QCOMPARE(s.messages.total(), 0);
}

void TestKeypadWindow::badEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("enterKey");
    // Both ways of sending run over the same three entries, which makes six rows.
    for (const bool enterKey : {false, true}) {
        const char *how = enterKey ? "enter" : "send button";
        QTest::addRow("two points, %s", how) << QStringLiteral("1..2") << enterKey;
        QTest::addRow("point alone, %s", how) << QStringLiteral(".") << enterKey;
        QTest::addRow("letters, %s", how) << QStringLiteral("12a") << enterKey;
    }
}

void TestKeypadWindow::badEntry()
{
    QFETCH(QString, entry);
    QFETCH(bool, enterKey);
    KeypadStation &s = *m_station;
    // Typed into the entry as from a real keyboard, because the keypad has no key for letters.
    QTest::keyClicks(s.window.lengthEntry, entry);
    if (enterKey)
        QTest::keyClick(s.window.lengthEntry, Qt::Key_Return);
    else
        QTest::mouseClick(s.window.sendButton, Qt::LeftButton);

    // Refused before anything was asked of the line.
    QVERIFY(!s.channel.sequenceRunning());
    QCOMPARE(s.messages.errors.size(), 1);
    // The message shows the entry with the station's decimal comma: "1..2" is looked for as
    // "1,,2", while "12a" stays as it is. The replacement works on a copy, since the entry itself
    // is compared again below.
    QVERIFY(s.messages.errors.first().contains(QString(entry).replace(u'.', u',')));
    QVERIFY(s.link.texts().isEmpty());
    QVERIFY(s.window.isVisible());
    QCOMPARE(s.window.lengthEntry->text(), entry);
    // Nothing went out: the poll was never held.
    QVERIFY(s.pollTimer.isEnabled());
    QVERIFY(!s.channel.holdsOperatorTarget());
}

void TestKeypadWindow::failedSend_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("enterKey");
    QTest::addColumn<QString>("minSize");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<bool>("downloadDue"); // the working download goes first
    // Messages and errors are recorded apart, so a row also fixes which of the two kinds the
    // operator sees.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("errors");

    const QString min = QStringLiteral("150");
    const QStringList range{
        QStringLiteral("Размер не соответствует заданному диапазону!!!\r\nДИАПАЗОН РАБОТЫ от 150 до 6000 мм")};
    const QStringList none;
    // Seven causes, each by button and by Enter, make fourteen rows. The limits are tried one
    // millimetre outside, at 6001 and 149.
    for (const bool enterKey : {false, true}) {
        const char *how = enterKey ? "enter" : "send button";
        QTest::addRow("above the maximum, %s", how)
            << QStringLiteral("6001") << enterKey << min << true << false << none << range;
        QTest::addRow("below the minimum, %s", how)
            << QStringLiteral("149") << enterKey << min << true << false << none << range;
        // 3183098830 pulses: more than the controller's counter holds.
        QTest::addRow("beyond the axis counter, %s", how)
            << QStringLiteral("99999999") << enterKey << min << true << false << none << range;
        // Too large even for a 64-bit integer. It must still end as a range error and not wrap
        // round to a length that looks valid.
        QTest::addRow("beyond any pulse count, %s", how)
            << QStringLiteral("99999999999999999999999") << enterKey << min << true << false << none << range;
        QTest::addRow("port closed, %s", how) << QStringLiteral("1000") << enterKey << min << false << false
                                              << QStringList{QStringLiteral("Порт закрыт!!!")} << none;
        // The same closed port as in the row above, but met while the download that has to go
        // first is being sent, so it is reported as an error with another text.
        QTest::addRow("port closed in the working download, %s", how)
            << QStringLiteral("1000") << enterKey << min << false << true << none << QStringList{portNotOpenText()};
        // The entry of 1000 is good here; the limit in the settings is what cannot be read, and
        // the text quotes that value.
        QTest::addRow("minimum not a whole number, %s", how)
            << QStringLiteral("1000") << enterKey << QStringLiteral("150.5") << true << false << none
            << QStringList{
                   QStringLiteral("Значение \"150.5\" не целое число. Введите целое число, без дробной части.")};
    }
}

// Whatever stops a send, nothing reaches the line, the poll that ran while
// the operator typed runs again, and the keypad stays open with the entry
// for the operator to correct.
void TestKeypadWindow::failedSend()
{
    QFETCH(QString, entry);
    QFETCH(bool, enterKey);
    QFETCH(QString, minSize);
    QFETCH(bool, portOpen);
    QFETCH(bool, downloadDue);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, errors);
    KeypadStation &s = *m_station;
    s.settings.minLengthMm = minSize;
    if (downloadDue) {
        // A homing leaves the controller at the homing speeds.
        s.channel.play(s.channel.home());
        s.settle();
        s.link.clear();
    }
    // Closed only after the homing has played. With the port shut earlier the homing could not go
    // out, and the download would not become due.
    s.link.setOpen(portOpen);
    typeOnKeypad(entry);
    if (enterKey)
        QTest::keyClick(s.window.lengthEntry, Qt::Key_Return);
    else
        QTest::mouseClick(s.window.sendButton, Qt::LeftButton);
    // A send can also fail after its sequence has started, so the outcome is read once the
    // scheduler is done.
    s.settle();

    QVERIFY(s.link.texts().isEmpty());
    QCOMPARE(s.messages.messages, messages);
    QCOMPARE(s.messages.errors, errors);
    QVERIFY(s.pollTimer.isEnabled());
    QVERIFY(!s.channel.holdsOperatorTarget());
    QVERIFY(s.window.isVisible());
    QCOMPARE(s.window.lengthEntry->text(), entry);
}

void TestKeypadWindow::closesWithoutSending_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("escape key") << false;
    QTest::newRow("cancel button") << true;
}

void TestKeypadWindow::closesWithoutSending()
{
    // A valid length is typed first, so an empty line shows that closing dropped it, not that
    // there was nothing to send.
    QFETCH(bool, byButton);
    KeypadStation &s = *m_station;
    typeOnKeypad(QStringLiteral("1000"));
    if (byButton)
        QTest::mouseClick(s.window.cancelButton, Qt::LeftButton);
    else
        QTest::keyClick(s.window.lengthEntry, Qt::Key_Escape);

    QVERIFY(!s.window.isVisible());
    QVERIFY(s.link.texts().isEmpty());
    QVERIFY(s.pollTimer.isEnabled());
    QCOMPARE(s.messages.total(), 0);
}

// Every key takes a gloved finger, screen readers name each one in Russian,
// and the window fits the smallest screen of the line.
void TestKeypadWindow::fitForAGlovedOperator()
{
    KeypadWindow &w = m_station->window;
    QCOMPARE(TouchChecks::tooSmallForAGlove(&w), QString());
    QCOMPARE(TouchChecks::notNamedForTheOperator(&w), QString());
    QCOMPARE(TouchChecks::accessibleName(w.key7), QStringLiteral("7"));
    QCOMPARE(TouchChecks::accessibleName(w.sendButton), QStringLiteral("Отправить упор"));
    // The frame counts as well, title bar included. With 768 - 40 = 728 pixels allowed and a
    // window 600 high, 128 are left for it.
    QVERIFY(w.frameGeometry().width() <= 1024 && w.frameGeometry().height() <= 768 - 40);
}

void TestKeypadWindow::anyLocaleSendsTheSameLength_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::newRow("point locale, point typed")
        << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("2500.5");
    QTest::newRow("point locale, comma typed")
        << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("2500,5");
    // A point there groups thousands: "2.500" must not become 2500.
    QTest::newRow("comma locale with point groups")
        << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("2500.5");
    QTest::newRow("the station's own") << QLocale(QLocale::Russian, QLocale::Russia) << QStringLiteral("2500.5");
}

// The keypad reads lengths with the station's "," whatever the machine's
// locale: the same entry sends the same pulses, by the send button and by Enter.
void TestKeypadWindow::anyLocaleSendsTheSameLength()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    KeypadStation &s = *m_station;
    // A default-constructed QLocale takes the current default, so this must come before the
    // default is changed.
    const QLocale before;
    QLocale::setDefault(locale);
    // A failing check returns from the function at once. The guard still restores the locale then,
    // so later tests do not run under this one.
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });

    // Typed as keyboard input because the comma has no key on the keypad. Enter goes first since
    // it leaves the window open and the entry empty for the second length; the send button would
    // close the window.
    QTest::keyClicks(s.window.lengthEntry, typed);
    QTest::keyClick(s.window.lengthEntry, Qt::Key_Return);
    s.settle();
    typeOnKeypad(QStringLiteral("2500.5"));
    QTest::mouseClick(s.window.sendButton, Qt::LeftButton);
    s.settle();

    // Two sends of two writes each. Reading "2500.5" with the point as a group mark would give
    // another pulse count or a message.
    QCOMPARE(s.link.texts(), twice(QStringLiteral("setPos79593")) + twice(QStringLiteral("setPos79593")));
    QCOMPARE(s.messages.total(), 0);
}

// Makes a full QApplication, which widgets need before any of them is created.
QTEST_MAIN(TestKeypadWindow)
#include "tst_keypad_window.moc"
