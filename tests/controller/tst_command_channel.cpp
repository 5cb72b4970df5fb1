/*
 * Checks which command texts a CommandChannel puts on its link, in what order and with what
 * pauses, and what the channel afterwards knows of the controller. A case builds its own Station,
 * brings it to a starting state, plays one or more command sequences, then compares the recorded
 * writes, the messages shown and the poll timer with what it expects. The state that decides most
 * outcomes is which speed set the controller holds: a guarded send made without the working speeds
 * is preceded by a four-command download, while one made with them is just its text twice.
 * Preparation that itself sends commands therefore has to come before the port is closed or the
 * limits are changed.
 */
#include "core/handler_guard.h"
#include "core/station_error.h"
#include "tests/support/channel_rig.h"
#include "tests/support/paced_writes.h"
#include "tests/support/recording_link.h"
#include "tests/support/virtual_clock.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Carries the limits 150 and 6000, so it matches only a station whose limit settings were left as
// the rig supplies them; cases that change the limits build their own text.
const QString RangeMessage =
    QStringLiteral("Размер не соответствует заданному диапазону!!!\r\nДИАПАЗОН РАБОТЫ от 150 до 6000 мм");
// Expected among the plain messages, not among the errors. It belongs to a guarded send that finds
// the port closed when no working download is due; a download that meets a closed port gives
// portNotOpenText() as an error instead.
const QString PortClosed = QStringLiteral("Порт закрыт!!!");

// One channel over a recording link, with the poll timer on as a running
// station has it.
struct Station : ChannelRig<RecordingLink>
{
    // One entry per write, taken at the moment of the write. A single true means the poll could
    // have put its own request between two commands of a sequence.
    QList<bool> timerOnAtWrite;

    Station() : ChannelRig(true)
    {
        // The hook captures this, so it is valid only while the Station stays where it was built.
        // A case that assigns its own onWrite replaces this recorder, and the list then stays
        // empty unless the new hook fills it too.
        link.onWrite = [this](const QString &) { timerOnAtWrite << pollTimer.isEnabled(); };
    }

    // The controller holds the working speeds, as after the first guarded
    // command; the line record starts afresh.
    void holdWorkingSpeeds()
    {
        // Any guarded command would do, since the first one brings the working download with it.
        // It needs an open port, and it leaves the homing flag at 1 and two lines in the trace,
        // which the clearing below does not remove.
        run(channel.lowerStop());
        link.clear();
        timerOnAtWrite.clear();
    }
};

using Operation = std::function<void(Station &)>;
using Command = std::function<CommandSequence(CommandChannel &, const CommandChannel::Sent &)>;

} // namespace

// On the virtual clock: every gap between two commands is exactly the pause
// the station keeps there.
class CommandChannelTest : public QObject
{
    Q_OBJECT
    VirtualClock m_clock;

private slots:
    // The port is closed from inside the write of UPOR0, so that command is still recorded and the
    // closing GET_ALL is the only one left to send. The channel has to look at the port again
    // before GET_ALL, not just once at the start.
    void startupDownloadSkipsGetAllWhenPortWentAway()
    {
        Station s;
        s.link.onWrite = [&s](const QString &text) {
            if (text == QStringLiteral("UPOR0"))
                s.link.setOpen(false);
        };
        s.run(s.channel.startupDownload(CommandChannel::PollAfter::Off));
        PacedSequence expected = startupDownload();
        // GET_ALL is the last entry of the start-up download, so dropping it leaves the parameters
        // and UPOR0.
        expected.removeLast();
        QCOMPARE(s.link.texts(), commandTexts(expected));
    }

    // Every download in its order and with its pauses, the poll off for all
    // of it, and what the channel then knows of the controller.
    void downloads_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<bool>("workingBefore");
        QTest::addColumn<PacedSequence>("expected");
        QTest::addColumn<int>("homedAfter");
        QTest::addColumn<bool>("workingAfter");
        QTest::addColumn<bool>("pollingAfter");
        // The timer is on when the Station is built, so false in the last column shows that
        // PollAfter::Off keeps the poll off after the sequence has ended.
        QTest::newRow("start-up: parameters, UPOR0 and GET_ALL; the poll stays off")
            << Operation([](Station &s) { s.run(s.channel.startupDownload(CommandChannel::PollAfter::Off)); }) << false
            << startupDownload() << 0 << false << false;
        // The homing flag is 1 here only because holdWorkingSpeeds() set it beforehand. The
        // start-up download leaves the flag as it was, yet it does take away the working speeds.
        QTest::newRow("reconnect: the same download over the working speeds; the poll runs again")
            << Operation([](Station &s) { s.run(s.channel.startupDownload(CommandChannel::PollAfter::On)); }) << true
            << startupDownload() << 1 << false << true;
        QTest::newRow("homing download") << Operation([](Station &s) { s.run(s.channel.home()); }) << true
                                         << homingDownload() << 1 << false << true;
        // The zero is sent in pulses with the fraction dropped: at about 31.831 pulses per
        // millimetre, 1234.5 mm is 39295.4 and goes out as 39295. The commands after it are
        // spelled out here, so a change to a shared helper cannot hide a change in them.
        QTest::newRow("homing on a new zero from the settings")
            << Operation([](Station &s) { s.run(s.channel.homeWithZero(1234.5L)); }) << true
            << PacedSequence{{QStringLiteral("setZERO39295"), 100},
                             {QStringLiteral("setSpeed3000"), 100},
                             {QStringLiteral("setAccel5000"), 100},
                             {QStringLiteral("setjitter2"), 100},
                             {QStringLiteral("goHOME"), 0}}
            << 1 << false << true;
        // The only row that ends with the working speeds held: the download sets both them and the
        // homing flag before the command itself goes out.
        QTest::newRow("first guarded send: working download, then the command twice")
            << Operation([](Station &s) { s.run(s.channel.raiseStop()); }) << false
            << workingDownloadThen(QStringLiteral("UPOR1")) << 1 << true << true;
    }
    void downloads()
    {
        QFETCH(Operation, operation);
        QFETCH(bool, workingBefore);
        QFETCH(PacedSequence, expected);
        QFETCH(int, homedAfter);
        QFETCH(bool, workingAfter);
        QFETCH(bool, pollingAfter);
        Station s;
        // Has to run before the operation, because it sends commands of its own and then clears
        // the records that are compared below.
        if (workingBefore)
            s.holdWorkingSpeeds();
        operation(s);
        comparePacing(s.link, expected);
        // An empty list would pass as well; the pacing comparison above is what proves that writes
        // took place.
        QVERIFY(!s.timerOnAtWrite.contains(true));
        QCOMPARE(s.channel.homedFlag(), homedAfter);
        QCOMPARE(s.channel.holdsWorkingSpeeds(), workingAfter);
        QCOMPARE(s.pollTimer.isEnabled(), pollingAfter);
        QCOMPARE(s.messages.total(), 0);
    }

    // Each typed command is its text twice, with the two trace lines.
    void typedCommands_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("text");
        // A lambda is needed because moveTo takes a length besides the Sent callback. The commands
        // below take only the callback, so their member pointers fit Command directly, with the
        // channel as the first argument. 1000 mm is 31830.99 pulses, sent as 31830.
        QTest::newRow("move to 1000 mm") << Command([](CommandChannel &c, const CommandChannel::Sent &sent) {
            return c.moveTo(1000, sent);
        }) << QStringLiteral("setPos31830");
        QTest::newRow("raise the stop") << Command(&CommandChannel::raiseStop) << QStringLiteral("UPOR1");
        QTest::newRow("lower the stop") << Command(&CommandChannel::lowerStop) << QStringLiteral("UPOR0");
        QTest::newRow("saw on") << Command(&CommandChannel::sawOn) << QStringLiteral("PILA_ON1");
        QTest::newRow("saw off") << Command(&CommandChannel::sawOff) << QStringLiteral("PILA_ON0");
    }
    void typedCommands()
    {
        QFETCH(Command, command);
        QFETCH(QString, text);
        Station s;
        s.holdWorkingSpeeds();
        QVERIFY(s.send(command));
        comparePacing(s.link, commandTwice(text));
        // The first two trace lines come from the lowerStop() in holdWorkingSpeeds(), which clears
        // the link but not the trace, so they are skipped. The parentheses around the list keep
        // its commas from splitting the macro's arguments.
        QCOMPARE(s.trace.lines().mid(2), (QStringList{QStringLiteral("My Send Positioning = 1  k = ") + text,
                                                      QStringLiteral("My Send 2 Positioning = 1")}));
        QVERIFY(!s.timerOnAtWrite.contains(true));
        QVERIFY(s.pollTimer.isEnabled());
    }

    // The flag is 0 in the first line and 1 in the second, because the first is traced before the
    // working download and the second after it. In the typed commands above both lines show 1, as
    // no download is due there.
    void firstGuardedSendTracesTheHomingFlagBeforeTheDownload()
    {
        Station s;
        s.run(s.channel.raiseStop());
        QCOMPARE(s.trace.lines(), (QStringList{QStringLiteral("My Send Positioning = 0  k = UPOR1"),
                                               QStringLiteral("My Send 2 Positioning = 1")}));
    }

    // Whatever left the controller with the homing speeds, the next position
    // goes out at the working ones: a reconnect's start-up download used to
    // leave every later position at the homing speed.
    void workingDownloadDueAgain_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("after a reconnect")
            << Operation([](Station &s) { s.run(s.channel.startupDownload(CommandChannel::PollAfter::On)); });
        QTest::newRow("after button 0") << Operation([](Station &s) { s.run(s.channel.home()); });
        QTest::newRow("after the settings zero") << Operation([](Station &s) { s.run(s.channel.homeWithZero(10)); });
    }
    void workingDownloadDueAgain()
    {
        QFETCH(Operation, operation);
        Station s;
        s.holdWorkingSpeeds();
        operation(s);
        // Drops what the operation itself wrote, so the comparison starts with the first command
        // of the position send.
        s.link.clear();
        QVERIFY(s.moveTo(1000));
        comparePacing(s.link, workingDownloadThen(QStringLiteral("setPos31830")));

        // The second move shows that the download is owed once only: after it the channel holds
        // the working speeds again, and the same position goes out as its text twice and nothing
        // more.
        s.link.clear();
        QVERIFY(s.moveTo(1000));
        comparePacing(s.link, commandTwice(QStringLiteral("setPos31830")));
        QCOMPARE(s.messages.total(), 0);
    }

    // The check works on the length the controller reaches, at a tenth of a
    // millimetre, against the limits read as whole numbers.
    void rangeCheck_data()
    {
        QTest::addColumn<QString>("minSize");
        QTest::addColumn<QString>("maxLength");
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("sentText"); // empty: refused
        const QString min = QStringLiteral("150");
        const QString max = QStringLiteral("6000");
        const auto moveTo = [](double mm) {
            return Command([mm](CommandChannel &c, const CommandChannel::Sent &sent) { return c.moveTo(mm, sent); });
        };
        // The count is cut to a whole number first and then turned back into a length: 150 mm is
        // 4774.6 pulses, cut to 4774, which is 149.98 mm and reads as 150.0 at a tenth. Comparing
        // the unrounded 149.98 would refuse the lower limit itself.
        QTest::newRow("exactly MIN_SIZE (4774 pulses is 150.0)")
            << min << max << moveTo(150) << QStringLiteral("setPos4774");
        QTest::newRow("a tenth below MIN_SIZE (4771 pulses is 149.9)") << min << max << moveTo(149.9) << QString();
        // 149.99 mm is 4774.3 pulses and is cut to 4774, the same count as for 150 mm, so the two
        // targets cannot be told apart and both pass.
        QTest::newRow("below MIN_SIZE but reaching it") << min << max << moveTo(149.99) << QStringLiteral("setPos4774");
        QTest::newRow("exactly MAX_L") << min << max << moveTo(6000) << QStringLiteral("setPos190985");
        QTest::newRow("a tenth above MAX_L") << min << max << moveTo(6000.1) << QString();
        // 6000.04 mm becomes 190987 pulses, which is 6000.03 mm and reads as 6000.0, so it passes.
        // For 6000.1 mm the count is 190989, which reads as 6000.1 and is refused.
        QTest::newRow("above MAX_L but reaching it") << min << max << moveTo(6000.04) << QStringLiteral("setPos190987");
        QTest::newRow("negative target") << min << max << moveTo(-1000) << QString();
        // With 7000 as the lower limit and 6000 as the upper, no length can meet both; 1000 mm
        // fails the lower one.
        QTest::newRow("MIN_SIZE above MAX_L refuses every target")
            << QStringLiteral("7000") << max << moveTo(1000) << QString();
        QTest::newRow("other commands are never checked")
            << QStringLiteral("7000") << max << Command(&CommandChannel::raiseStop) << QStringLiteral("UPOR1");
        // Counts the position counter cannot hold, or longer than the ten
        // characters the check of the command text read, are beyond the axis
        // whatever the limits say.
        const QString widest = QStringLiteral("2147483647");
        // The upper limit is raised to 2147483647 mm so that 99999999 mm lies within the limits.
        // The refusal then comes from the count alone, as 3183098830 is more than a signed 32-bit
        // number can hold.
        QTest::newRow("beyond the position counter (3183098830 pulses)")
            << min << widest << moveTo(99999999) << QString();
        // The count is -1273239544, which fits in 32 bits and lies within the lowered limit, but
        // takes eleven characters with its sign. Only the length of the text refuses it.
        QTest::newRow("count of eleven characters")
            << QStringLiteral("-2000000000") << max << moveTo(-40000000) << QString();
        // -954929658 is ten characters with the sign counted, the longest that still passes.
        // Together with the row above it fixes the bound between ten and eleven.
        QTest::newRow("count of ten characters with a sign")
            << QStringLiteral("-2000000000") << max << moveTo(-30000000) << QStringLiteral("setPos-954929658");
    }
    void rangeCheck()
    {
        QFETCH(QString, minSize);
        QFETCH(QString, maxLength);
        QFETCH(Command, command);
        QFETCH(QString, sentText);
        Station s;
        s.holdWorkingSpeeds();
        // The limits are set after the channel was built and has already sent a command, so the
        // send has to read them when it runs and not keep earlier values.
        s.settings.minLengthMm = minSize;
        s.settings.maxLengthMm = maxLength;
        // Switched off by hand so that finding it on at the end proves the send turned it on, for
        // a refused target as well as for one that went out.
        s.pollTimer.setEnabled(false);
        QCOMPARE(s.send(command), !sentText.isEmpty());
        if (!sentText.isEmpty()) {
            comparePacing(s.link, commandTwice(sentText));
            QCOMPARE(s.messages.total(), 0);
        } else {
            QVERIFY(s.link.writes.isEmpty());
            // The message quotes the limits as they stand in the settings, so the expected text is
            // put together from the same strings.
            QCOMPARE(
                s.messages.errors,
                QStringList{QStringLiteral("Размер не соответствует заданному диапазону!!!\r\nДИАПАЗОН РАБОТЫ от ") +
                            minSize + QStringLiteral(" до ") + maxLength + QStringLiteral(" мм")});
            QCOMPARE(s.messages.total(), 1);
        }
        QVERIFY(s.pollTimer.isEnabled());
    }

    // The speeds go out before the length is judged: 149.9 mm is refused, yet the controller has
    // received the download and the channel counts the working speeds as held.
    void rangeRefusalComesAfterTheWorkingDownload()
    {
        Station s;
        QVERIFY(!s.moveTo(149.9L));
        PacedSequence expected = workingDownloadThen(QString());
        // workingDownloadThen() ends with the given command twice, here two empty texts; cutting
        // to four entries leaves the download alone.
        expected.resize(4);
        QCOMPARE(s.link.texts(), commandTexts(expected));
        QCOMPARE(s.messages.errors, QStringList{RangeMessage});
        QVERIFY(s.channel.holdsWorkingSpeeds());
    }

    // With the working speeds already held no download is due, so the closed port is noticed by
    // the send itself and told once, as a plain message. The poll is switched off first to show
    // that this way out turns it on again too.
    void closedPortIsReportedNotSent()
    {
        Station s;
        s.holdWorkingSpeeds();
        s.pollTimer.setEnabled(false);
        s.link.setOpen(false);
        QVERIFY(!s.send(&CommandChannel::raiseStop));
        QVERIFY(s.link.writes.isEmpty());
        QCOMPARE(s.messages.messages, QStringList{PortClosed});
        QCOMPARE(s.messages.total(), 1);
        QVERIFY(s.pollTimer.isEnabled());
    }

    // Failures that end the operation: the guard shows the error and the
    // command does not go out, but the poll runs again, so the cycle never
    // freezes behind a failed send.
    void failuresEndTheOperation_data()
    {
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<bool>("workingBefore");
        QTest::addColumn<QString>("minSize");
        QTest::addColumn<QString>("maxLength");
        QTest::addColumn<Command>("command");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("error");
        const QString notInteger = QStringLiteral("\" не целое число. Введите целое число, без дробной части.");
        const Command moveTo1000 = [](CommandChannel &c, const CommandChannel::Sent &sent) {
            return c.moveTo(1000, sent);
        };
        // Neither the port nor the working speeds are there, so the first command of the download
        // fails and the send never gets as far as its own check of the port.
        QTest::newRow("closed port in the working download")
            << false << false << QStringLiteral("150") << QStringLiteral("6000") << Command(&CommandChannel::raiseStop)
            << QStringList() << portNotOpenText();
        QTest::newRow("MIN_SIZE with a decimal point")
            << true << true << QStringLiteral("150.5") << QStringLiteral("6000") << moveTo1000 << QStringList()
            << QStringLiteral("Значение \"150.5") + notInteger;
        // An empty setting is not taken as zero or as no limit: it is refused as not a whole
        // number, and the message shows an empty pair of quotes.
        QTest::newRow("empty MAX_L") << true << true << QStringLiteral("150") << QString() << moveTo1000
                                     << QStringList() << QStringLiteral("Значение \"") + notInteger;
        // The limits are read only when the position's turn comes, so the four download commands
        // are out before the bad setting is found. The row above with the same 150.5 sends
        // nothing, because there the speeds were already held.
        QTest::newRow("MIN_SIZE read after the working download")
            << true << false << QStringLiteral("150.5") << QStringLiteral("6000") << moveTo1000
            << commandTexts(workingDownloadThen(QString())).mid(0, 4)
            << QStringLiteral("Значение \"150.5") + notInteger;
    }
    void failuresEndTheOperation()
    {
        QFETCH(bool, portOpen);
        QFETCH(bool, workingBefore);
        QFETCH(QString, minSize);
        QFETCH(QString, maxLength);
        QFETCH(Command, command);
        QFETCH(QStringList, sent);
        QFETCH(QString, error);
        Station s;
        if (workingBefore)
            s.holdWorkingSpeeds();
        s.link.setOpen(portOpen);
        s.settings.minLengthMm = minSize;
        s.settings.maxLengthMm = maxLength;
        s.send(command);
        QCOMPARE(s.messages.errors, QStringList{error});
        QCOMPARE(s.messages.total(), 1);
        QCOMPARE(s.link.texts(), sent);
        QVERIFY(!s.timerOnAtWrite.contains(true));
        QVERIFY(s.pollTimer.isEnabled());
        // Where anything was sent in these rows, it was the whole four-command download, so a
        // non-empty list means the speeds are now held even though the command after them failed.
        QCOMPARE(s.channel.holdsWorkingSpeeds(), workingBefore || !sent.isEmpty());
        QVERIFY(!s.channel.holdsOperatorTarget());
        // A failed sequence has to give up its place as the one playing, or the sequences asked
        // for later would wait behind it.
        QVERIFY(!s.channel.sequenceRunning());
    }

    // Homing would replace the working speeds, but its first write fails and nothing reaches the
    // controller. What the channel knew before therefore still holds, and a later position needs
    // no new download.
    void homingOnAClosedPortStopsAtTheFirstWrite()
    {
        Station s;
        s.holdWorkingSpeeds();
        s.link.setOpen(false);
        s.run(s.channel.home());
        QCOMPARE(s.messages.errors, QStringList{portNotOpenText()});
        QVERIFY(s.pollTimer.isEnabled());
        QCOMPARE(s.channel.homedFlag(), 1); // from the working download before
        QVERIFY(s.channel.holdsWorkingSpeeds());
    }

    // Started from a fresh station, so a flag of 1 could come only from this homing. It has to
    // stay 0 when the commands did not go out.
    void homingFlagStaysUnsetByAFailedHoming()
    {
        Station s;
        s.link.setOpen(false);
        s.run(s.channel.homeWithZero(10));
        QCOMPARE(s.messages.errors, QStringList{portNotOpenText()});
        QCOMPARE(s.channel.homedFlag(), 0);
        QVERIFY(s.pollTimer.isEnabled());
    }

    // A sequence asked for while another plays (a click, a reconnect) waits
    // for it whole: nothing comes between the commands of the one playing,
    // the speed set is decided when the waiting one's turn comes, and the
    // poll stays held until the last one ends.
    void askedForWhileAnotherPlays_data()
    {
        QTest::addColumn<Operation>("first");
        QTest::addColumn<bool>("workingBefore");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<Operation>("second");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("workingAfter");
        QTest::addColumn<bool>("pollingAfter");
        const Operation raiseStop = [](Station &s) { s.channel.play(s.channel.raiseStop()); };
        const Operation home = [](Station &s) { s.channel.play(s.channel.home()); };
        const QStringList homing = commandTexts(homingDownload());
        const QStringList working = commandTexts(workingDownloadThen(QStringLiteral("UPOR1")));
        // The trigger is the first of the two UPOR1 writes. The second still goes out before the
        // homing, so a pair is not split.
        QTest::newRow("homing pressed while a guarded send waits")
            << raiseStop << true << QStringLiteral("UPOR1") << home
            << QStringList{QStringLiteral("UPOR1"), QStringLiteral("UPOR1")} + homing << false << true;
        // Here the request comes before UPOR1 has been written at all, and both copies still
        // precede the homing.
        QTest::newRow("homing pressed during the working download")
            << raiseStop << false << QStringLiteral("setSpeed12500") << home << working + homing << false << true;
        // The start-up download asks for the poll to stay off, but the guarded send waiting behind
        // it ends last and turns it on. The working download appears in the expected texts because
        // the speed set is chosen when the send's turn comes.
        QTest::newRow("guarded send during the start-up download: the poll runs after it")
            << Operation([](Station &s) { s.channel.play(s.channel.startupDownload(CommandChannel::PollAfter::Off)); })
            << false << QStringLiteral("EncDis0")
            << Operation([](Station &s) { s.channel.play(s.channel.lowerStop()); })
            << commandTexts(startupDownload()) + commandTexts(workingDownloadThen(QStringLiteral("UPOR0"))) << true
            << true;
        QTest::newRow("a homing waits for the start-up download, then the working set is due")
            << Operation([](Station &s) { s.channel.play(s.channel.startupDownload(CommandChannel::PollAfter::Off)); })
            << true << QStringLiteral("setZERO318") << home << commandTexts(startupDownload()) + homing << false
            << true;
    }
    void askedForWhileAnotherPlays()
    {
        QFETCH(Operation, first);
        QFETCH(bool, workingBefore);
        QFETCH(QString, trigger);
        QFETCH(Operation, second);
        QFETCH(QStringList, expected);
        QFETCH(bool, workingAfter);
        QFETCH(bool, pollingAfter);
        Station s;
        if (workingBefore)
            s.holdWorkingSpeeds();
        bool started = false;
        // Replaces the hook set by Station, so the timer state is recorded here again. The started
        // flag matters because the trigger text can be written twice, as UPOR1 is, and the second
        // sequence must be asked for once.
        s.link.onWrite = [&](const QString &text) {
            s.timerOnAtWrite << s.pollTimer.isEnabled();
            if (text == trigger && !started) {
                started = true;
                // The zero timer makes the request from the event loop, as a click would, and not
                // from inside the write still under way. The lambda holds references to locals of
                // this function, so it has to fire before the function returns; settle() below
                // sees to that.
                QTimer::singleShot(0, [&] { second(s); });
            }
        };
        first(s);
        s.settle();
        QCOMPARE(s.link.texts(), expected);
        QVERIFY(!s.timerOnAtWrite.contains(true));
        QCOMPARE(s.channel.holdsWorkingSpeeds(), workingAfter);
        QCOMPARE(s.pollTimer.isEnabled(), pollingAfter);
        QCOMPARE(s.messages.total(), 0);
    }

    // After a reconnect the controller's target is not the station's: the
    // cycle waits until the operator sends a position again.
    void operatorTarget()
    {
        Station s;
        QVERIFY(!s.channel.holdsOperatorTarget());
        s.run(s.channel.raiseStop());
        QVERIFY(!s.channel.holdsOperatorTarget());
        QVERIFY(!s.moveTo(100)); // refused: below MIN_SIZE
        QVERIFY(!s.channel.holdsOperatorTarget());
        // Removes the range error left by the refused 100 mm, so that the port error near the end
        // can be compared as the only one.
        s.messages.clear();
        QVERIFY(s.moveTo(1000));
        QVERIFY(s.channel.holdsOperatorTarget());
        // Homing changes the speeds but not whose target the controller has, so the operator's
        // position still counts. The start-up download below is what takes it away.
        s.run(s.channel.home());
        QVERIFY(s.channel.holdsOperatorTarget());
        s.run(s.channel.startupDownload(CommandChannel::PollAfter::On));
        QVERIFY(!s.channel.holdsOperatorTarget());
        s.link.setOpen(false);
        s.moveTo(1000); // fails in the working download
        QCOMPARE(s.messages.errors, QStringList{portNotOpenText()});
        QVERIFY(!s.channel.holdsOperatorTarget());
    }

    // The line goes away in the middle of a send: its loss is the one notice
    // (the link's own, told by the link supervisor), not also a "port not
    // open" box for the rest of the send, and what waited behind it is let
    // go instead of meeting a closed port (3 of 3 showed two boxes).
    void lossDuringASendIsOneNotice()
    {
        Station s;
        s.holdWorkingSpeeds();
        s.link.onWrite = [&s](const QString &) {
            // The link is lost from inside the first write, which is still recorded. The check for
            // an open port keeps the loss to one, and any later write would show up in the
            // recorded texts.
            if (s.link.isOpen())
                s.link.loseLink(QStringLiteral("gone"));
        };
        QList<CommandScheduler::Outcome> outcomes;
        const auto heard = [&outcomes](CommandScheduler::Outcome outcome) { outcomes << outcome; };
        // Both sequences are queued before settle() lets them run, so the second is waiting when
        // the link goes. It writes nothing, yet its callback is still told Failed, so a caller is
        // not left without an answer.
        s.channel.play(s.channel.raiseStop(), heard);
        s.channel.play(s.channel.lowerStop(), heard);
        s.settle();
        QCOMPARE(s.link.texts(), QStringList{QStringLiteral("UPOR1")});
        QCOMPARE(s.messages.total(), 0);
        QCOMPARE(outcomes, (QList<CommandScheduler::Outcome>{CommandScheduler::Outcome::Failed,
                                                             CommandScheduler::Outcome::Failed}));
        QVERIFY(!s.channel.sequenceRunning());
    }

    // Two requests give one GET_ALL: the one made on the closed port is dropped with no message,
    // unlike a guarded command, which reports the closed port.
    void statusRequestOnlyWhileOpen()
    {
        Station s;
        s.channel.requestStatus();
        s.link.setOpen(false);
        s.channel.requestStatus();
        QCOMPARE(s.link.texts(), QStringList{QStringLiteral("GET_ALL")});
        QCOMPARE(s.messages.total(), 0);
    }
};

// Runs the slots under a QCoreApplication, which gives the timers an event loop without needing a
// display. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(CommandChannelTest)
#include "tst_command_channel.moc"
