/*
 * Drives the keypad window with real mouse and key events and compares what comes out of it: the
 * commands on the recording line, the recorded messages, the poll timer, the window's visibility
 * and the text left in the entry. Before each test init() builds a new station and waits for its
 * window to hold the focus, and cleanup() destroys it, so no digits or commands carry over. A slot
 * with a _data partner runs once per row. A number travels from the keypad or keyboard into Edit1,
 * and from there through the send button or the Enter key to the command channel.
 */
#include "axis_fixture.h"
#include "command_channel.h"
#include "klaviatura.h"
#include "recording_link.h"
#include "recording_messages.h"
#include "station_settings.h"
#include "station_state.h"
#include "station_timer.h"
#include "trace_log.h"

#include <QDialog>
#include <QLineEdit>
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
        // Both limits appear word for word in the range error that guardedSendRefuses_data()
        // expects, so a change here must be made there too.
        settings.MIN_SIZE = QStringLiteral("150");
        settings.MAX_L = QStringLiteral("6000");
        // The working download went out already: a send is the command twice.
        state.ParamsSentFlag = 1;
    }

    // Members are built in this order and destroyed in reverse. The channel and the window are
    // handed the members above them, so they must stay last.
    StationSettings settings = exampleAxis();
    StationState state;
    TraceLog trace;
    RecordingMessages messages;
    RecordingLink link;
    // Starts switched off, and tests rely on it: a timer found running afterwards was switched on
    // by the send button, while after the Enter key it must still be off.
    StationTimer timer1{100, false};
    CommandChannel channel{link, settings, state, timer1, trace, messages};
    TKlaviatura window{channel, link, settings, timer1, messages};
};

// Shows the window and waits until the platform has really given it the
// focus: activation arrives as a later event, and isActiveWindow() can
// answer true before it does.
[[nodiscard]] bool activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    // The window has a handle only once it was shown, so show() must come first. The wait gives up
    // after Qt's default timeout and returns false, which callers must turn into a failure with
    // QVERIFY.
    return QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
}

// The whole record of the line is compared with this pair, so an extra, absent or different
// command fails the test as well.
QStringList twice(const QString &command)
{
    return {command, command};
}

} // namespace

class TestKlaviatura : public QObject
{
    Q_OBJECT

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
    void guardedSendRefuses_data();
    void guardedSendRefuses();

private:
    void typeOnKeypad(const QString &keys);

    std::unique_ptr<KeypadStation> m_station;
};

void TestKlaviatura::init()
{
    m_station = std::make_unique<KeypadStation>();
    // A failed check in init() makes Qt Test skip the test itself. The wait matters because coming
    // into focus can empty the entry: a late activation could wipe digits already typed.
    QVERIFY(activate(&m_station->window));
}

void TestKlaviatura::cleanup()
{
    // Without this the next init() would build its new station while the old window still exists,
    // since the old one is released only when the pointer is assigned.
    m_station.reset();
}

// The index in the array is the digit itself, so "0" comes first although its button is
// SpeedButton11, and "7" picks digits[7], SpeedButton7. Only digits and "." may be passed:
// digitValue() is -1 for a letter, which would index before the array. Letters go in through
// QTest::keyClicks() instead.
void TestKlaviatura::typeOnKeypad(const QString &keys)
{
    TKlaviatura &w = m_station->window;
    QToolButton *const digits[] = {w.SpeedButton11, w.SpeedButton1, w.SpeedButton2, w.SpeedButton3, w.SpeedButton4,
                                   w.SpeedButton5,  w.SpeedButton6, w.SpeedButton7, w.SpeedButton8, w.SpeedButton9};
    for (const QChar key : keys)
        QTest::mouseClick(key == u'.' ? w.SpeedButton10 : digits[key.digitValue()], Qt::LeftButton);
}

void TestKlaviatura::layoutAsDesigned()
{
    TKlaviatura &w = m_station->window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Ручной ввод"));
    QCOMPARE(w.size(), QSize(389, 528));
    QCOMPARE(w.Edit1->geometry(), QRect(16, 16, 241, 96));
    QCOMPARE(w.SpeedButton13->geometry(), QRect(259, 16, 105, 105));
    QCOMPARE(w.SpeedButton1->geometry(), QRect(16, 136, 108, 85));
    QCOMPARE(w.SpeedButton12->geometry(), QRect(256, 424, 108, 85));
    QCOMPARE(w.SpeedButton10->text(), QStringLiteral("."));
    QCOMPARE(w.SpeedButton11->text(), QStringLiteral("0"));
    QVERIFY(!w.SpeedButton12->icon().isNull());
    QVERIFY(!w.SpeedButton13->icon().isNull());
    QCOMPARE(w.Edit1->font().pixelSize(), 75);
    QCOMPARE(w.SpeedButton5->font().pixelSize(), 80);
    // QFontInfo tells which family was really found, whereas font() only repeats the one asked
    // for, so this fails where Carlito cannot be loaded.
    QCOMPARE(QFontInfo(w.SpeedButton5->font()).family(), QStringLiteral("Carlito"));
}

void TestKlaviatura::sendButtonSendsTheTypedLengthAndCloses()
{
    KeypadStation &s = *m_station;
    // Deliberately different from the typed 2500.5, so that a send which overwrote it would show.
    s.state.TargetMm = 1500;
    typeOnKeypad(QStringLiteral("2500.5"));
    QCOMPARE(s.window.Edit1->text(), QStringLiteral("2500.5"));

    QTest::mouseClick(s.window.SpeedButton12, Qt::LeftButton);

    // One positioning and nothing else: no stop-up, the current position untouched.
    QCOMPARE(s.link.texts(), twice(QStringLiteral("setPos79593")));
    QVERIFY(!s.window.isVisible());
    QVERIFY(s.timer1.isEnabled());
    QCOMPARE(double(s.state.TargetMm), 1500.0);
    QCOMPARE(s.window.Edit1->text(), QStringLiteral("2500.5"));
    QCOMPARE(s.messages.total(), 0);
}

void TestKlaviatura::enterSendsAndStaysOpen_data()
{
    // Qt reports the main Return key and the Enter key of the number block as two different keys,
    // and both have to send.
    QTest::addColumn<int>("key");
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter);
}

void TestKlaviatura::enterSendsAndStaysOpen()
{
    QFETCH(int, key);
    KeypadStation &s = *m_station;
    QTest::keyClicks(s.window.Edit1, QStringLiteral("1000"));
    QTest::keyClick(s.window.Edit1, Qt::Key(key));

    QCOMPARE(s.link.texts(), twice(QStringLiteral("setPos31830")));
    QVERIFY(s.window.isVisible());
    QCOMPARE(s.window.Edit1->text(), QString());
    // Focus can return through a later event, so this is polled instead of checked once.
    QTRY_VERIFY(s.window.Edit1->hasFocus());
}

void TestKlaviatura::backspace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::newRow("empty stays empty") << QString() << QString();
    QTest::newRow("last digit goes") << QStringLiteral("12") << QStringLiteral("1");
    QTest::newRow("point goes") << QStringLiteral("3.") << QStringLiteral("3");
}

void TestKlaviatura::backspace()
{
    QFETCH(QString, typed);
    QFETCH(QString, left);
    typeOnKeypad(typed);
    QTest::mouseClick(m_station->window.SpeedButton13, Qt::LeftButton);
    QCOMPARE(m_station->window.Edit1->text(), left);
}

void TestKlaviatura::comingBackFromTheMainWindowEmptiesTheEntry()
{
    typeOnKeypad(QStringLiteral("12"));
    QWidget mainWindow;
    QVERIFY(activate(&mainWindow));
    // The entry survives losing the focus; it is emptied on the way back. Without this check the
    // test could not tell the two moments apart.
    QCOMPARE(m_station->window.Edit1->text(), QStringLiteral("12"));

    QVERIFY(activate(&m_station->window));
    QCOMPARE(m_station->window.Edit1->text(), QString());
}

void TestKlaviatura::comingBackFromAModalBoxKeepsTheEntry()
{
    typeOnKeypad(QStringLiteral("12"));
    QDialog box(&m_station->window);
    // Being modal is what sets this box apart from the plain window of the previous test. It is
    // closed before the keypad is activated, because an open modal box blocks the keypad.
    box.setModal(true);
    QVERIFY(activate(&box));
    box.close();

    QVERIFY(activate(&m_station->window));
    QCOMPARE(m_station->window.Edit1->text(), QStringLiteral("12"));
}

void TestKlaviatura::emptyEntrySendsNothing()
{
    KeypadStation &s = *m_station;
    // Nothing typed counts as a plain close: the window goes and the poll runs, as after a real
    // send, but without a command or a message.
    QTest::mouseClick(s.window.SpeedButton12, Qt::LeftButton);
    QVERIFY(s.link.texts().isEmpty());
    QVERIFY(!s.window.isVisible());
    QVERIFY(s.timer1.isEnabled());
    QCOMPARE(s.messages.total(), 0);
}

void TestKlaviatura::badEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("enterKey");
    // Three entries by two ways of sending give six rows. The way is part of the row name, for
    // example "letters, enter", so that names stay distinct.
    for (const bool enterKey : {false, true}) {
        const char *how = enterKey ? "enter" : "send button";
        QTest::addRow("two points, %s", how) << QStringLiteral("1..2") << enterKey;
        QTest::addRow("point alone, %s", how) << QStringLiteral(".") << enterKey;
        QTest::addRow("letters, %s", how) << QStringLiteral("12a") << enterKey;
    }
}

void TestKlaviatura::badEntry()
{
    QFETCH(QString, entry);
    QFETCH(bool, enterKey);
    KeypadStation &s = *m_station;
    QTest::keyClicks(s.window.Edit1, entry);
    if (enterKey)
        QTest::keyClick(s.window.Edit1, Qt::Key_Return);
    else
        QTest::mouseClick(s.window.SpeedButton12, Qt::LeftButton);

    QCOMPARE(s.messages.errors.size(), 1);
    // The error quotes the value with "." turned into ",", so "1..2" is looked for as "1,,2". The
    // replacement works on a copy because the untouched entry is compared with the field below.
    QVERIFY(s.messages.errors.first().contains(QString(entry).replace(u'.', u',')));
    QVERIFY(s.link.texts().isEmpty());
    QVERIFY(s.window.isVisible());
    QCOMPARE(s.window.Edit1->text(), entry);
    // The send button had switched the poll off: it runs again at once. The
    // Enter key never touches it.
    QCOMPARE(s.timer1.isEnabled(), !enterKey);
}

void TestKlaviatura::guardedSendRefuses_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QStringList>("errorChoices");
    QTest::addColumn<QStringList>("messages");

    // 6001 and 149 lie one millimetre outside the range, so they pin down both limits. The closed
    // port gets 1000, which is inside it, so only the port can be the reason there.
    const QString range =
        QStringLiteral("Размер не соответ заданному диапазону!!!\r\nДИАПАЗОН РАБОТЫ от 150 до 6000 мм");
    QTest::newRow("above the maximum") << QStringLiteral("6001") << true << QStringList{range} << QStringList();
    QTest::newRow("below the minimum") << QStringLiteral("149") << true << QStringList{range} << QStringList();
    QTest::newRow("port closed") << QStringLiteral("1000") << false << QStringList()
                                 << QStringList{QStringLiteral("Порт закрыт!!!")};
}

void TestKlaviatura::guardedSendRefuses()
{
    QFETCH(QString, entry);
    QFETCH(bool, portOpen);
    QFETCH(QStringList, errorChoices);
    QFETCH(QStringList, messages);
    KeypadStation &s = *m_station;
    s.link.setOpen(portOpen);
    typeOnKeypad(entry);
    QTest::mouseClick(s.window.SpeedButton12, Qt::LeftButton);

    QVERIFY(s.link.texts().isEmpty());
    // The kind of box matters as well as its text: a range error is recorded in errorChoices, a
    // closed port in messages, and neither in errors.
    QCOMPARE(s.messages.errorChoices, errorChoices);
    QCOMPARE(s.messages.messages, messages);
    QVERIFY(s.messages.errors.isEmpty());
    QVERIFY(s.timer1.isEnabled());
}

QTEST_MAIN(TestKlaviatura)
#include "tst_klaviatura.moc"
