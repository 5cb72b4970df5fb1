#include "app/kill_process.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestKillProcess : public QObject
{
    Q_OBJECT

    // A process under the given image that waits a minute, with the
    // arguments after its script: the image is a copy of the shell, which
    // keeps running whatever the arguments. With a user id it runs as that
    // user. Returns the command line the image runs with.
    static QStringList startNamed(QProcess &process, const QString &image, const QStringList &arguments,
                                  const QString &userId)
    {
        const QStringList shellArguments =
            QStringList{QStringLiteral("-c"), QStringLiteral("read -t 60"), QStringLiteral("waiter")} + arguments;
        if (userId.isEmpty())
            process.start(image, shellArguments);
        else
            process.start(QStringLiteral("setpriv"),
                          QStringList{QStringLiteral("--reuid=") + userId, QStringLiteral("--regid=") + userId,
                                      QStringLiteral("--clear-groups"), image} +
                              shellArguments);
        return QStringList{image} + shellArguments;
    }

    // The command line of a process as /proc shows it: NUL-separated, the
    // program first.
    static QStringList commandLineOf(qint64 pid)
    {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray text = file.readAll();
        if (text.isEmpty())
            return {};
        QStringList parts;
        for (const QByteArray &part : text.chopped(1).split('\0')) // each part ends in a NUL
            parts << QString::fromLocal8Bit(part);
        return parts;
    }

private slots:
    void namesMatchWithoutCaseOfLatinLetters_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<bool>("matches");
        QTest::newRow("file name part") << QStringLiteral("/opt/varmet/Varmet") << QStringLiteral("VARMET") << true;
        QTest::newRow("whole name") << QStringLiteral("Varmet.exe") << QStringLiteral("varmet.EXE") << true;
        QTest::newRow("other program") << QStringLiteral("/usr/bin/varmetd") << QStringLiteral("Varmet") << false;
        QTest::newRow("cyrillic letters keep their case")
            << QStringLiteral("станок") << QStringLiteral("СТАНОК") << false;
    }
    void namesMatchWithoutCaseOfLatinLetters()
    {
        QFETCH(QString, image);
        QFETCH(QString, wanted);
        QFETCH(bool, matches);
        QCOMPARE(imageNameMatches(image, wanted), matches);
    }

    // Stations of the name are ended, with or without Qt's own options; the
    // headless tools under the same name and another user's station keep
    // running.
    void endsTheUsersStationsOnly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("ended");
        QTest::newRow("station") << QStringList() << QString() << true;
        QTest::newRow("station with Qt options")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} << QString() << true;
        QTest::newRow("headless import") << QStringList{QStringLiteral("--import"), QStringLiteral("jobs")} << QString()
                                         << false;
        QTest::newRow("database init") << QStringList{QStringLiteral("--init-db"), QStringLiteral("station")}
                                       << QString() << false;
        QTest::newRow("another user's station") << QStringList() << QStringLiteral("65534") << false;
    }
    void endsTheUsersStationsOnly()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, user);
        QFETCH(bool, ended);
        if (!user.isEmpty() && geteuid() != 0)
            QSKIP("starting another user's process needs root: run the test as root");
        QTemporaryDir dir;
        // Another user must reach the program.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
        const QString name = QStringLiteral("varmet-kill-test-%1").arg(QCoreApplication::applicationPid());
        const QString image = dir.filePath(name);
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("bash")), image));
        QFile::setPermissions(image, QFile::ExeOwner | QFile::ReadOwner | QFile::ExeOther);
        QProcess process;
        const QStringList commandLine = startNamed(process, image, arguments, user);
        QVERIFY(process.waitForStarted());
        // setpriv becomes the program only when it has changed the user. The
        // exec switches the image before it lays out the new arguments, and
        // until then /proc shows an empty command line, which reads as a
        // station: wait for both.
        QTRY_COMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(process.processId())).symLinkTarget(), image);
        QTRY_COMPARE(commandLineOf(process.processId()), commandLine);

        QCOMPARE(killProcessByName(name.toUpper()), ended);
        if (ended)
            QVERIFY(process.waitForFinished(5000));
        else
            QCOMPARE(process.state(), QProcess::Running);
        QVERIFY(!killProcessByName(name));
        process.kill();
        process.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestKillProcess)
#include "tst_kill_process.moc"
