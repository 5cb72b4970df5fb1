/*
 * Presses the manual controls against a recording link and checks the commands each press puts on
 * the line, the messages a closed port brings and the bytes of the saved trace file. ManualRig
 * adds the start folder and the controls to the channel rig, and its helpers settle after the
 * handler, so a test reads the link's record once the sequence has ended. The tests clear that
 * record between presses to see one press at a time. The last two tests do without the rig and
 * call the path lookup and the save function directly.
 */
#include "core/start_folder.h"
#include "core/station_error.h"
#include "tests/support/channel_rig.h"
#include "tests/support/paced_writes.h"
#include "tests/support/recording_link.h"
#include "tests/support/virtual_clock.h"
#include "workflow/manual_controls.h"
#include "workflow/trace_log_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct ManualRig : ChannelRig<RecordingLink>
{
    StartFolder startFolder;
    // Stays below startFolder: members are built in the order of declaration, and the controls are
    // handed the folder here.
    ManualControls manual{channel, startFolder, trace};

    explicit ManualRig(const QString &startDir = QString()) : ChannelRig(false), startFolder(startDir)
    {
        pollTimer.setInterval(0);
    }

    // The button's handler, then the sequence it started played to its end.
    void press(const QString &button)
    {
        // The name must be one of these four keys. For another one value() gives a null member
        // pointer, which must not be called.
        const QHash<QString, void (ManualControls::*)()> handlers{
            {QStringLiteral("stopUpButton"), &ManualControls::raiseStop},
            {QStringLiteral("stopDownButton"), &ManualControls::lowerStopByHand},
            {QStringLiteral("sawOnButton"), &ManualControls::sawOn},
            {QStringLiteral("sawOffButton"), &ManualControls::sawOff},
        };
        (manual.*handlers.value(button))();
        settle();
    }
    void zeroAndHome()
    {
        manual.zeroAndHome();
        settle();
    }
};

// A file that cannot be opened gives a marker instead of empty bytes, because the empty trace row
// expects a file that exists and holds nothing.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class ManualControlsTest : public QObject
{
    Q_OBJECT
    VirtualClock m_clock;

private slots:
    void stopAndSawButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("command");
        QTest::newRow("stop up") << QStringLiteral("stopUpButton") << QStringLiteral("UPOR1");
        QTest::newRow("stop down") << QStringLiteral("stopDownButton") << QStringLiteral("UPOR0");
        QTest::newRow("saw on") << QStringLiteral("sawOnButton") << QStringLiteral("PILA_ON1");
        QTest::newRow("saw off") << QStringLiteral("sawOffButton") << QStringLiteral("PILA_ON0");
    }
    void stopAndSawButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, command);

        // Right after "0" the working download goes first, then the command
        // four times; the next press sends only the command four times.
        ManualRig rig;
        rig.zeroAndHome();
        comparePacing(rig.link, homingDownload());
        // Homing leaves the channel without the working speeds; that is why the next press has to
        // start with the working download.
        QVERIFY(!rig.channel.holdsWorkingSpeeds());
        QVERIFY(rig.pollTimer.isEnabled());

        rig.link.clear();
        rig.press(button);
        PacedSequence expected = workingDownloadThen(command) + commandTwice(command);
        // The download takes entries 0 to 3 and the first guarded send 4 and 5, so entry 5 is the
        // last write before the second send.
        expected[5].pauseAfterMs = 150; // between the two guarded sends
        comparePacing(rig.link, expected);

        rig.link.clear();
        rig.press(button);
        QCOMPARE(rig.link.texts(), QStringList(4, command));
    }

    // One press with the port closed, one message: the second send of the
    // press is not tried once the first was refused.
    void closedPortIsReportedOncePerPress_data()
    {
        QTest::addColumn<QString>("button");
        for (const char *button : {"stopUpButton", "stopDownButton", "sawOnButton", "sawOffButton"})
            QTest::newRow(button) << QString::fromLatin1(button);
    }

    void closedPortIsReportedOncePerPress()
    {
        QFETCH(QString, button);
        ManualRig rig;
        // With the speeds already in place, the refused press has only its own command to send and
        // no download in front of it.
        rig.press(button); // the working speeds downloaded
        rig.link.clear();
        rig.link.setOpen(false);
        rig.press(button);
        QVERIFY(rig.link.texts().isEmpty());
        QCOMPARE(rig.messages.messages, QStringList{QStringLiteral("Порт закрыт!!!")});
        rig.press(button);
        // The second refused press adds its own message: the report is once per press, not once
        // per closed port.
        QCOMPARE(rig.messages.messages, QStringList(2, QStringLiteral("Порт закрыт!!!")));
    }

    void savedTraceFile_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty trace, empty file") << QStringList() << QByteArray();
        // Each line ends in its own CR LF, the empty last one too, so the three lines give three
        // line ends, two of them in a row.
        QTest::newRow("CR LF, Windows Cyrillic, no BOM")
            << QStringList{QStringLiteral("My Send Positioning = 1  k = UPOR1"), QStringLiteral("Аварийный стоп"),
                           QString()}
            << QByteArray("My Send Positioning = 1  k = UPOR1\r\n\xC0\xE2\xE0\xF0\xE8\xE9\xED\xFB\xE9 "
                          "\xF1\xF2\xEE\xEF\r\n\r\n");
    }
    void savedTraceFile()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, bytes);
        QTemporaryDir startDir;
        const QString path = QDir(startDir.path()).filePath(QStringLiteral("trace.log"));
        QFile ini(QDir(startDir.path()).filePath(QStringLiteral("Korvel.INI")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[MAIN]\r\narm=1\r\ntracelog=" + path.toUtf8() + "\r\n");
        // Closed before the rig is built, so that the text is on disk when the tracelog entry is
        // read.
        ini.close();
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // Longer than the bytes of either row: a save that appended, or wrote over the start
        // without truncating, would leave some of these behind.
        earlier.write(QByteArray(500, 'x'));
        earlier.close();

        ManualRig rig(startDir.path());
        for (const QString &line : lines)
            rig.trace.appendLine(line);
        rig.manual.saveTrace();
        QCOMPARE(fileBytes(path), bytes);
        // Saving does not empty the trace; the lines stay for the next save.
        QCOMPARE(rig.trace.lines(), lines);
    }

    void defaultPlaceIsUnderHome()
    {
        QTemporaryDir home;
        const QByteArray previousHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        QTemporaryDir startDir; // no Korvel.INI: the fixed place
        const QString path = StartFolder(startDir.path()).traceLogPath(defaultTraceLogPath());
        // Put back before the comparison, since a failing QCOMPARE returns at once and would leave
        // the later tests with the temporary home.
        qputenv("HOME", previousHome);
        QCOMPARE(path, QDir(home.path()).filePath(QStringLiteral("Varmet_send/1111.log")));
    }

    void unwritablePlaceNamesTheFile()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("no-such-folder/1111.log"));
        try {
            saveTraceLog({QStringLiteral("line")}, path);
            // Reached only if nothing was thrown; QFAIL returns from the test, so the check below
            // the catch runs only after a StationError.
            QFAIL("saving into a missing folder succeeded");
        } catch (const StationError &error) {
            // What failed, in the operator's language, then the system's reason.
            const QString sentence = QStringLiteral("Не удалось сохранить журнал в файл \"%1\". ").arg(path);
            QVERIFY2(error.message().startsWith(sentence), qPrintable(error.message()));
            QVERIFY2(error.message().size() > sentence.size(), qPrintable(error.message()));
        }
        // The failed save must not have created the missing folder on its way.
        QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
    }
};

QTEST_MAIN(ManualControlsTest)
#include "tst_manual_controls.moc"
