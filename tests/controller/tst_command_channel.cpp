#include "tests/support/channel_rig.h"
#include "core/handler_guard.h"
#include "tests/support/paced_writes.h"
#include "tests/support/recording_link.h"
#include "core/station_error.h"
#include "tests/support/virtual_clock.h"

#include <QTest>

#include <functional>

namespace {

const QString RangeMessage =
    QStringLiteral("Размер не соответ заданному диапазону!!!\r\nДИАПАЗОН РАБОТЫ от 150 до 6000 мм");
const QString PortClosed = QStringLiteral("Порт закрыт!!!");

// One channel over a recording link, with the poll timer on as the window starts it.
struct Station : ChannelRig<RecordingLink>
{
    QList<bool> timerOnAtWrite;

    Station() : ChannelRig(true)
    {
        link.onWrite = [this](const QString &) { timerOnAtWrite << pollTimer.isEnabled(); };
    }
};

using Operation = std::function<void(Station &)>;

} // namespace

// On the virtual clock: every gap between two commands is exactly the pause
// the station keeps there.
class CommandChannelTest : public QObject
{
    Q_OBJECT
    VirtualClock m_clock;

private slots:
    void startupDownloadSkipsGetAllWhenPortWentAway()
    {
        Station s;
        s.link.onWrite = [&s](const QString &text) {
            if (text == QStringLiteral("UPOR0"))
                s.link.setOpen(false);
        };
        s.channel.sendStartupDownload();
        PacedSequence expected = startupDownload();
        expected.removeLast();
        QCOMPARE(s.link.texts(), commandTexts(expected));
    }

    // Every download in its order and with its pauses, the poll timer off
    // for all of it, and the flags that tell the next guarded send whether
    // the working download is due.
    void downloads_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("paramsSentBefore");
        QTest::addColumn<PacedSequence>("expected");
        QTest::addColumn<int>("homedAfter");
        QTest::addColumn<int>("paramsSentAfter");
        QTest::addColumn<bool>("pollingAfter");
        QTest::newRow("start-up: parameters, UPOR0 and GET_ALL; the poll stays off") << Operation([](Station &s) {
            s.pollTimer.setEnabled(false);
            s.channel.sendStartupDownload();
        }) << 0 << startupDownload() << 0 << 0 << false;
        QTest::newRow("homing download") << Operation([](Station &s) { s.channel.runHomingDownload(); }) << 1
                                         << homingDownload() << 1 << 0 << true;
        QTest::newRow("homing on a new zero from the settings")
            << Operation([](Station &s) { s.channel.runSettingsZeroHoming(1234.5L); }) << 1
            << PacedSequence{{QStringLiteral("setZERO39295"), 100},
                             {QStringLiteral("setSpeed3000"), 100},
                             {QStringLiteral("setAccel5000"), 100},
                             {QStringLiteral("setjitter2"), 100},
                             {QStringLiteral("goHOME"), 0}}
            << 1 << 0 << true;
        QTest::newRow("first guarded send: working download, then the command twice")
            << Operation([](Station &s) { s.channel.SendPositioning(QStringLiteral("UPOR1"), true); }) << 0
            << workingDownloadThen(QStringLiteral("UPOR1")) << 1 << 1 << true;
    }
    void downloads()
    {
        QFETCH(Operation, operation);
        QFETCH(int, paramsSentBefore);
        QFETCH(PacedSequence, expected);
        QFETCH(int, homedAfter);
        QFETCH(int, paramsSentAfter);
        QFETCH(bool, pollingAfter);
        Station s;
        s.state.workingParamsSent = paramsSentBefore;
        operation(s);
        comparePacing(s.link, expected);
        QVERIFY(!s.timerOnAtWrite.contains(true));
        QCOMPARE(s.channel.HomedFlag(), homedAfter);
        QCOMPARE(s.state.workingParamsSent, paramsSentAfter);
        QCOMPARE(s.pollTimer.isEnabled(), pollingAfter);
        QCOMPARE(s.messages.total(), 0);
    }

    // After the first guarded send (a row above) the second sends only the
    // command; after a homing the working download is due again.
    void workingDownloadOnlyWhenDue()
    {
        Station s;
        s.channel.SendPositioning(QStringLiteral("UPOR1"), true);
        QCOMPARE(s.trace.lines(), (QStringList{QStringLiteral("My Send Positioning = 0  k = UPOR1"),
                                               QStringLiteral("My Send 2 Positioning = 1")}));

        s.link.clear();
        s.channel.SendPositioning(QStringLiteral("setPos31830"), true);
        comparePacing(s.link, commandTwice(QStringLiteral("setPos31830")));
        QCOMPARE(s.trace.lines().mid(2), (QStringList{QStringLiteral("My Send Positioning = 1  k = setPos31830"),
                                                      QStringLiteral("My Send 2 Positioning = 1")}));

        s.channel.runHomingDownload();
        s.link.clear();
        s.channel.SendPositioning(QStringLiteral("PILA_ON1"), true);
        comparePacing(s.link, workingDownloadThen(QStringLiteral("PILA_ON1")));
        QVERIFY(!s.timerOnAtWrite.contains(true));
        QCOMPARE(s.messages.total(), 0);
    }

    void rangeCheck_data()
    {
        QTest::addColumn<QString>("minSize");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("sent");
        QTest::newRow("exactly MIN_SIZE (4774 pulses is 150.0)")
            << QStringLiteral("150") << QStringLiteral("setPos4774") << true;
        QTest::newRow("a tenth below MIN_SIZE") << QStringLiteral("150") << QStringLiteral("setPos4771") << false;
        QTest::newRow("exactly MAX_L") << QStringLiteral("150") << QStringLiteral("setPos190985") << true;
        QTest::newRow("a tenth above MAX_L") << QStringLiteral("150") << QStringLiteral("setPos190988") << false;
        QTest::newRow("negative target") << QStringLiteral("150") << QStringLiteral("setPos-31830") << false;
        QTest::newRow("blanks around the count") << QStringLiteral("150") << QStringLiteral("setPos 31830 ") << true;
        QTest::newRow("only the first ten characters count")
            << QStringLiteral("150") << QStringLiteral("setPos0000031830999") << true;
        QTest::newRow("MIN_SIZE above MAX_L refuses every target")
            << QStringLiteral("7000") << QStringLiteral("setPos31830") << false;
        QTest::newRow("other commands are never checked") << QStringLiteral("7000") << QStringLiteral("UPOR1") << true;
    }
    void rangeCheck()
    {
        QFETCH(QString, minSize);
        QFETCH(QString, command);
        QFETCH(bool, sent);
        Station s;
        s.settings.minLengthMm = minSize;
        s.state.workingParamsSent = true;
        s.pollTimer.setEnabled(false);
        QCOMPARE(s.channel.SendPositioning(command, true), sent);
        if (sent) {
            comparePacing(s.link, commandTwice(command));
            QCOMPARE(s.messages.total(), 0);
        } else {
            QVERIFY(s.link.writes.isEmpty());
            QCOMPARE(s.messages.errorChoices,
                     QStringList{QStringLiteral("Размер не соответ заданному диапазону!!!\r\nДИАПАЗОН РАБОТЫ от ") +
                                 minSize + QStringLiteral(" до 6000 мм")});
            QCOMPARE(s.messages.total(), 1);
        }
        QVERIFY(s.pollTimer.isEnabled());
    }

    void rangeRefusalComesAfterTheWorkingDownload()
    {
        Station s;
        s.channel.SendPositioning(QStringLiteral("setPos4771"), true);
        PacedSequence expected = workingDownloadThen(QString());
        expected.resize(4);
        QCOMPARE(s.link.texts(), commandTexts(expected));
        QCOMPARE(s.messages.errorChoices, QStringList{RangeMessage});
        QCOMPARE(s.state.workingParamsSent, true);
    }

    void closedPortIsReportedNotSent()
    {
        Station s;
        s.state.workingParamsSent = true;
        s.pollTimer.setEnabled(false);
        s.link.setOpen(false);
        QVERIFY(!s.channel.SendPositioning(QStringLiteral("UPOR1"), s.link.isOpen()));
        QVERIFY(s.link.writes.isEmpty());
        QCOMPARE(s.messages.messages, QStringList{PortClosed});
        QCOMPARE(s.messages.total(), 1);
        QVERIFY(s.pollTimer.isEnabled());
    }

    // Failures that end the operation: the guard shows the error, nothing of
    // the command goes out and the poll timer stays off.
    void failuresEndTheOperation_data()
    {
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<bool>("paramsSent");
        QTest::addColumn<QString>("minSize");
        QTest::addColumn<QString>("maxLength");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("error");
        const QString notInteger = QStringLiteral("' is not a valid integer value");
        QTest::newRow("closed port in the working download")
            << false << false << QStringLiteral("150") << QStringLiteral("6000") << QStringLiteral("UPOR1")
            << portNotOpenText();
        QTest::newRow("MIN_SIZE with a decimal point")
            << true << true << QStringLiteral("150.5") << QStringLiteral("6000") << QStringLiteral("setPos31830")
            << QStringLiteral("'150.5") + notInteger;
        QTest::newRow("empty MAX_L") << true << true << QStringLiteral("150") << QString()
                                     << QStringLiteral("setPos31830") << QStringLiteral("'") + notInteger;
        QTest::newRow("no pulse count") << true << true << QStringLiteral("150") << QStringLiteral("6000")
                                        << QStringLiteral("setPos") << QStringLiteral("'") + notInteger;
        QTest::newRow("pulse count in exponent form")
            << true << true << QStringLiteral("150") << QStringLiteral("6000") << QStringLiteral("setPos3.1E4")
            << QStringLiteral("'3.1E4") + notInteger;
    }
    void failuresEndTheOperation()
    {
        QFETCH(bool, portOpen);
        QFETCH(bool, paramsSent);
        QFETCH(QString, minSize);
        QFETCH(QString, maxLength);
        QFETCH(QString, command);
        QFETCH(QString, error);
        Station s;
        s.link.setOpen(portOpen);
        s.state.workingParamsSent = paramsSent;
        s.settings.minLengthMm = minSize;
        s.settings.maxLengthMm = maxLength;
        runGuarded(s.messages, [&] { s.channel.SendPositioning(command, portOpen); });
        QCOMPARE(s.messages.errors, QStringList{error});
        QCOMPARE(s.messages.total(), 1);
        QVERIFY(s.link.writes.isEmpty());
        QVERIFY(!s.pollTimer.isEnabled());
        QCOMPARE(s.state.workingParamsSent, paramsSent);
    }

    void homingOnAClosedPortStopsAtTheFirstWrite()
    {
        Station s;
        s.state.workingParamsSent = true;
        s.link.setOpen(false);
        runGuarded(s.messages, [&] { s.channel.runHomingDownload(); });
        QCOMPARE(s.messages.errors, QStringList{portNotOpenText()});
        QVERIFY(!s.pollTimer.isEnabled());
        QCOMPARE(s.channel.HomedFlag(), 0);
        QCOMPARE(s.state.workingParamsSent, true);
    }

    // Packets and clicks run inside the pauses: a homing pressed while a
    // guarded send waits runs nested, and the outer send carries on.
    void nestedHomingInsideAPause()
    {
        Station s;
        s.state.workingParamsSent = true;
        bool nested = false;
        s.link.onWrite = [&](const QString &text) {
            if (text == QStringLiteral("UPOR1") && !nested) {
                nested = true;
                QTimer::singleShot(0, [&] { s.channel.runHomingDownload(); });
            }
        };
        s.channel.SendPositioning(QStringLiteral("UPOR1"), true);
        PacedSequence expected = {{QStringLiteral("UPOR1"), 0}};
        expected += homingDownload();
        expected += {{QStringLiteral("UPOR1"), 0}};
        QCOMPARE(s.link.texts(), commandTexts(expected));
        QCOMPARE(s.state.workingParamsSent, false);
        QVERIFY(s.pollTimer.isEnabled());
    }
};

QTEST_GUILESS_MAIN(CommandChannelTest)
#include "tst_command_channel.moc"
