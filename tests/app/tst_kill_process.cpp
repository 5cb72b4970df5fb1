#include "kill_process.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestKillProcess : public QObject
{
    Q_OBJECT
private slots:
    void namesMatchWithoutCaseOfLatinLetters_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<bool>("matches");
        QTest::newRow("file name part") << QStringLiteral("/opt/varmet/Varmet") << QStringLiteral("VARMET") << true;
        QTest::newRow("whole name") << QStringLiteral("Varmet.exe") << QStringLiteral("varmet.EXE") << true;
        QTest::newRow("other program") << QStringLiteral("/usr/bin/varmetd") << QStringLiteral("Varmet") << false;
        QTest::newRow("cyrillic letters keep their case") << QStringLiteral("станок") << QStringLiteral("СТАНОК")
                                                          << false;
    }
    void namesMatchWithoutCaseOfLatinLetters()
    {
        QFETCH(QString, image);
        QFETCH(QString, wanted);
        QFETCH(bool, matches);
        QCOMPARE(imageNameMatches(image, wanted), matches);
    }

    // A program under a name of its own is ended; no match reports false.
    void terminatesEveryProcessOfTheName()
    {
        QTemporaryDir dir;
        const QString name = QStringLiteral("varmet-kill-test-%1").arg(QCoreApplication::applicationPid());
        const QString copy = dir.filePath(name);
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), copy));
        QFile::setPermissions(copy, QFile::ExeOwner | QFile::ReadOwner);
        QProcess first;
        QProcess second;
        first.start(copy, {QStringLiteral("60")});
        second.start(copy, {QStringLiteral("60")});
        QVERIFY(first.waitForStarted());
        QVERIFY(second.waitForStarted());

        QVERIFY(KillProcessByName(name.toUpper()));
        QVERIFY(first.waitForFinished(5000));
        QVERIFY(second.waitForFinished(5000));
        QVERIFY(!KillProcessByName(name));
    }
};

QTEST_GUILESS_MAIN(TestKillProcess)
#include "tst_kill_process.moc"
