#include "core/event_log.h"
#include "core/logged_messages.h"
#include "tests/support/recording_messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList linesOf(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The newline after the last entry would leave an empty final part; skipping it makes the list
    // size equal the number of entries.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class EventLogTest : public QObject
{
    Q_OBJECT
private slots:
    void linesAreStampedAndKept()
    {
        QTemporaryDir dir;
        EventLog log;
        log.write(QStringLiteral("before the open, nowhere"));
        QCOMPARE(log.open(EventLog::folderIn(dir.path())), QString());
        QCOMPARE(log.filePath(), QDir(dir.path()).filePath(QStringLiteral("log/varmet.log")));
        log.write(QStringLiteral("Порезано: заказ 240117"));
        // Written on the log's own thread.
        QTRY_COMPARE(linesOf(log.filePath()).size(), 1);
        const QStringList lines = linesOf(log.filePath());
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} Порезано: "
                                                   "заказ 240117$"))
                     .match(lines.first())
                     .hasMatch(),
                 qPrintable(lines.first()));
    }

    // Past the bound the file moves to .1, the older ones up by one, and
    // the oldest beyond the kept number goes; no line is split or lost
    // among the kept files.
    void rotatesAtItsBound()
    {
        QTemporaryDir dir;
        EventLog log;
        QCOMPARE(log.open(dir.path(), 200, 2), QString());
        for (int i = 0; i < 20; ++i)
            log.write(QStringLiteral("line %1 ").arg(i, 2, 10, QLatin1Char('0')) + QString(40, u'x'));
        const QString base = log.filePath();
        QTRY_VERIFY(linesOf(base).join(u'\n').contains(QStringLiteral("line 19")));
        QVERIFY(QFile::exists(base + QStringLiteral(".1")));
        QVERIFY(QFile::exists(base + QStringLiteral(".2")));
        QVERIFY(!QFile::exists(base + QStringLiteral(".3")));
        for (const QString &file : QStringList{base, base + QStringLiteral(".1"), base + QStringLiteral(".2")})
            QVERIFY(QFileInfo(file).size() <= 200);
        const QStringList kept =
            linesOf(base + QStringLiteral(".2")) + linesOf(base + QStringLiteral(".1")) + linesOf(base);
        QVERIFY(kept.last().contains(QStringLiteral("line 19")));
        for (qsizetype i = 1; i < kept.size(); ++i) {
            const int previous = kept[i - 1].section(u' ', 3, 3).toInt();
            QCOMPARE(kept[i].section(u' ', 3, 3).toInt(), previous + 1);
        }
    }

    // A folder that cannot be made: a clear reason, and writing goes on
    // without a file.
    void aFolderThatCannotBeWritten()
    {
        QTemporaryDir dir;
        const QString blocker = QDir(dir.path()).filePath(QStringLiteral("log"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly)); // a file where the folder should be
        file.close();
        EventLog log;
        const QString refusal = log.open(EventLog::folderIn(dir.path()));
        QVERIFY2(refusal.startsWith(QStringLiteral("Не удаётся создать папку журнала событий")), qPrintable(refusal));
        QVERIFY(!log.isOpen());
        log.write(QStringLiteral("dropped"));
        // The dropped text must not end up in the blocking file either.
        QCOMPARE(QFileInfo(blocker).size(), 0);
    }

    // The log removed under it (a folder deleted by hand): the first failed
    // write is reported once.
    void aFailedWriteIsReportedOnce()
    {
        QTemporaryDir dir;
        EventLog log;
        QStringList failures;
        log.onFailure = [&failures](const QString &reason) { failures << reason; };
        QCOMPARE(log.open(QDir(dir.path()).filePath(QStringLiteral("log"))), QString());
        QVERIFY(QDir(QDir(dir.path()).filePath(QStringLiteral("log"))).removeRecursively());
        log.write(QStringLiteral("one"));
        log.write(QStringLiteral("two"));
        QTRY_COMPARE(failures.size(), 1);
        QVERIFY2(failures.first().startsWith(QStringLiteral("Журнал событий не записывается: ")),
                 qPrintable(failures.first()));
        // Once a line behind them is in, any second report would have come.
        // The log's thread may not have come to "two" yet when the first
        // report arrives: it then finds the folder back and writes it.
        QVERIFY(QDir().mkpath(QDir(dir.path()).filePath(QStringLiteral("log"))));
        log.write(QStringLiteral("three"));
        QTRY_VERIFY(!linesOf(log.filePath()).isEmpty() && linesOf(log.filePath()).last().endsWith(u"three"));
        QVERIFY(linesOf(log.filePath()).size() <= 2);
        QCoreApplication::processEvents();
        QCOMPARE(failures.size(), 1);
    }

    void everyMessageBoxIsLogged()
    {
        QTemporaryDir dir;
        EventLog log;
        QCOMPARE(log.open(dir.path()), QString());
        RecordingMessages shown;
        LoggedMessages messages(shown, log);
        messages.showError(QStringLiteral("Port not open"));
        messages.showError(QStringLiteral("Размер вне диапазона"));
        messages.showMessage(QStringLiteral("Ошибка транзакции печати этикеток"));
        QCOMPARE(shown.errors, (QStringList{QStringLiteral("Port not open"), QStringLiteral("Размер вне диапазона")}));
        QCOMPARE(shown.messages, QStringList{QStringLiteral("Ошибка транзакции печати этикеток")});
        QTRY_COMPARE(linesOf(log.filePath()).size(), 3);
        const QStringList lines = linesOf(log.filePath());
        QVERIFY(lines[0].endsWith(QStringLiteral(" Ошибка: Port not open")));
        QVERIFY(lines[1].endsWith(QStringLiteral(" Ошибка: Размер вне диапазона")));
        QVERIFY(lines[2].endsWith(QStringLiteral(" Сообщение: Ошибка транзакции печати этикеток")));
    }
};

QTEST_GUILESS_MAIN(EventLogTest)
#include "tst_event_log.moc"
