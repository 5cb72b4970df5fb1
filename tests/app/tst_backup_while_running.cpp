/*
 * Runs the built Varmet program with --backup as a separate process and judges it from outside, by
 * exit code, standard error and the files it leaves. The first test keeps a live station in this
 * process, backs up its folder, restores the result with gbak and compares isql dumps of the
 * restored and the live database. The second starts no station: it fills a backup folder with
 * days, other folders and links, checks which survive a run, then checks two targets that must be
 * refused. The tests share helpers but no state, since each makes its own temporary folders.
 */
#include "core/event_log.h"
#include "sample_job_window.h"
#include "tests/support/recording_messages.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QDate>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

// Varmet --backup, the nightly backup, beside a station that has its
// database open in the middle of an order.
class TestBackupWhileRunning : public QObject
{
    Q_OBJECT

    // What the office would compare: every table the station writes.
    static QString contents(const QString &database)
    {
        // The dump is plain text, so two databases match when their strings do. Merged channels
        // put isql's errors into that text too, where a failed comparison shows them.
        QProcess isql;
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                               QStringLiteral("-ch"), QStringLiteral("UTF8"), database});
        // Every select is ordered because a restored database need not return its rows in the
        // order of the original. Variables are sorted by both columns, which settles rows that
        // share a kods.
        isql.write("set heading off;\n"
                   "select g.grordersid, g.name, g.rcomment from grorders g order by 1;\n"
                   "select c.coordinatesid, c.grordersid, c.num, c.k1, c.poz_stiker from coordinates c order by 1;\n"
                   "select s.stickersid, s.coordinatesid, s.pole01, s.pole12 from stickers s order by 1;\n"
                   "select v.kods, v.var_str from variables v order by 1, 2;\n"
                   "exit;\n");
        // Ends isql's input once the script is written, so it cannot sit waiting for more.
        isql.closeWriteChannel();
        isql.waitForFinished(60000);
        return QString::fromUtf8(isql.readAll());
    }

    // The caller owns the process, so its exit code and standard error can still be read after the
    // run.
    static void runVarmet(QProcess &process, const QStringList &arguments)
    {
        process.start(builtExecutable(QStringLiteral("Varmet")), arguments);
        process.waitForFinished(120000);
    }

private slots:
    void backupOfAStationMidOrderRestoresTheSameRows()
    {
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        SimulatorProcess simulator;
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        // Committed before the station starts, so the station's own connection sees the
        // simulator's device as its port.
        folder.isql(QStringLiteral("update variables set var_str = '%1' where kods = 'COMPORT';\n"
                                   "update variables set var_str = '0' where kods = 'PRNE';\ncommit;")
                        .arg(simulator.device()));
        // Declared before the station, which takes both by reference, so that they are destroyed
        // after it.
        RecordingMessages messages;
        EventLog events;
        const std::unique_ptr<Station> station = startWithSampleJob(folder.dir(), messages, events);
        const QListWidget &positions = mainControl<QListWidget>(*station, "positionList");
        // Each touch once the stop has moved for the one before.
        QVERIFY(settleScheduler(station->scheduler));
        QVERIFY(importJob(*station));
        QVERIFY(settleScheduler(station->scheduler));
        mainControl<QToolButton>(*station, "nextButton").click();
        QVERIFY(settleScheduler(station->scheduler));
        QCOMPARE(messages.errors, QStringList());
        // Rows count from 0, so one touch on the next button after the import puts the station on
        // the second position. The same row is expected again at the end.
        QCOMPARE(positions.currentRow(), 1);
        QVERIFY(station->database.isConnected());

        QTemporaryDir backups;
        QProcess backup;
        // Waiting for the child process blocks this thread without running its event loop, so the
        // station keeps its database open but handles no events here meanwhile.
        runVarmet(backup, {QStringLiteral("--backup"), backups.path(), QStringLiteral("--dir"), folder.dir()});
        QVERIFY2(backup.exitCode() == 0, backup.readAllStandardError().constData());
        const QDir day(QDir(backups.path()).filePath(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        QVERIFY(day.exists(QStringLiteral("Korvel.INI")));
        QVERIFY(day.exists(QStringLiteral("Reports/sticker.fr3")));

        // gbak -c creates a database and refuses an existing one, so the name has to be unused.
        const QString restored = QDir(backups.path()).filePath(QStringLiteral("restored.fdb"));
        QProcess gbak;
        gbak.setProcessChannelMode(QProcess::MergedChannels);
        gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                            day.filePath(QStringLiteral("KV.fbk")), restored});
        QVERIFY(gbak.waitForFinished(120000));
        QVERIFY2(gbak.exitCode() == 0, gbak.readAll().constData());

        // Read while the station still has its database open.
        const QString live = contents(folder.databasePath());
        // Proves that the dump holds the imported order. Without it, two isql runs failing with
        // the same text would compare as equal.
        QVERIFY2(live.contains(QStringLiteral("240117")), qPrintable(live));
        QCOMPARE(contents(restored), live);
        QCOMPARE(positions.currentRow(), 1);
        QVERIFY(station->database.isConnected());
    }

    // The last days --backup wrote are kept, its older ones go; anything else
    // in the backup folder stays as it is, and a link named like a day is
    // never followed. A folder that cannot be made ends the run with one line
    // naming it, and the station's files stay.
    void keepsTheLastDaysAndNamesAFolderItCannotMake()
    {
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        QTemporaryDir backups;
        QTemporaryDir outside;
        const QDate today = QDate::currentDate();
        // Age 0 is today and age 1 yesterday.
        const auto dayName = [&today](int age) { return today.addDays(-age).toString(QStringLiteral("yyyy-MM-dd")); };
        const QDir backupDir(backups.path());
        const QDir outsideDir(outside.path());
        // A day folder as --backup leaves it.
        const auto writeDay = [](const QDir &parent, const QString &name) {
            // A failed QVERIFY inside a lambda leaves only the lambda. The test function goes on,
            // but is still reported as failed.
            QVERIFY(parent.mkpath(name + QStringLiteral("/Reports")));
            for (const QString &file : {QStringLiteral(".varmet-backup"), QStringLiteral("KV.fbk")}) {
                QFile written(parent.filePath(name + u'/' + file));
                QVERIFY(written.open(QIODevice::WriteOnly));
            }
        };
        // A folder of the operator's: the station's start folder, say.
        const auto writeForeign = [](const QDir &parent, const QString &name) {
            // Unlike a day made by writeDay, this folder has no .varmet-backup file, even when its
            // name is a day's.
            QVERIFY(parent.mkpath(name));
            QFile database(parent.filePath(name + QStringLiteral("/KV.GDB")));
            QVERIFY(database.open(QIODevice::WriteOnly));
        };
        enum Kind
        {
            Backup,
            Foreign,
            LinkToForeign,
            LinkToBackup,
        };
        // The kept field is the expected outcome of the run with --keep 2, and what is the text
        // shown when an entry breaks it.
        struct Entry
        {
            const char *what;
            QString name;
            Kind kind;
            bool kept;
        };
        // With --keep 2, today's new backup and yesterday's fill both places, so ages 2 and 30 go.
        // Ages 31 to 33 are older still, so they can stay only for not being backup folders of the
        // run's own.
        const QList<Entry> entries = {
            {"yesterday's backup", dayName(1), Backup, true},
            {"an old backup", dayName(2), Backup, false},
            {"a month-old backup", dayName(30), Backup, false},
            {"a folder that is not a day", QStringLiteral("not-a-day"), Foreign, true},
            {"an old day folder --backup did not write", dayName(31), Foreign, true},
            {"a link named like an old day to the operator's folder", dayName(32), LinkToForeign, true},
            {"a link named like an old day to an old backup elsewhere", dayName(33), LinkToBackup, true},
        };
        writeForeign(outsideDir, QStringLiteral("Varmet"));
        // The link target carries the marker file, so a run that followed the link would find what
        // looks like its own old backup.
        writeDay(outsideDir, QStringLiteral("old"));
        for (const Entry &entry : entries) {
            switch (entry.kind) {
            case Backup:
                writeDay(backupDir, entry.name);
                break;
            case Foreign:
                writeForeign(backupDir, entry.name);
                break;
            case LinkToForeign:
                QVERIFY(QFile::link(outsideDir.filePath(QStringLiteral("Varmet")), backupDir.filePath(entry.name)));
                break;
            case LinkToBackup:
                QVERIFY(QFile::link(outsideDir.filePath(QStringLiteral("old")), backupDir.filePath(entry.name)));
                break;
            }
        }

        QProcess backup;
        runVarmet(backup, {QStringLiteral("--backup"), backups.path(), QStringLiteral("--dir"), folder.dir(),
                           QStringLiteral("--keep"), QStringLiteral("2")});
        QVERIFY2(backup.exitCode() == 0, backup.readAllStandardError().constData());
        // QFileInfo::exists follows links, so a link entry passes only while both the link and the
        // folder it leads to are there.
        for (const Entry &entry : entries)
            QVERIFY2(QFileInfo::exists(backupDir.filePath(entry.name)) == entry.kept, entry.what);
        QVERIFY(backupDir.exists(today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("/KV.fbk")));
        // Nothing deleted through the links.
        QVERIFY(outsideDir.exists(QStringLiteral("Varmet/KV.GDB")));
        QVERIFY(outsideDir.exists(QStringLiteral("old/KV.fbk")));

        // Today's folder a link: refused, nothing written where it leads.
        const QString todayName = today.toString(QStringLiteral("yyyy-MM-dd"));
        // The run above made a real folder of this name, and QFile::link does not replace an
        // existing one.
        QVERIFY(QDir(backupDir.filePath(todayName)).removeRecursively());
        QVERIFY(QFile::link(outsideDir.filePath(QStringLiteral("Varmet")), backupDir.filePath(todayName)));
        QProcess linked;
        runVarmet(linked, {QStringLiteral("--backup"), backups.path(), QStringLiteral("--dir"), folder.dir()});
        QCOMPARE(linked.exitCode(), 1);
        QVERIFY(QString::fromUtf8(linked.readAllStandardError()).contains(backupDir.filePath(todayName)));
        // Hidden entries are listed as well, so a .varmet-backup file written through the link
        // would show up beside KV.GDB.
        QCOMPARE(QDir(outsideDir.filePath(QStringLiteral("Varmet")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("KV.GDB")});
        QVERIFY(outsideDir.exists(QStringLiteral("old/KV.fbk")));

        // Root may write anywhere, so the unusable target is a path below a file.
        const QString blocked = folder.path(QStringLiteral("Korvel.INI")) + QStringLiteral("/backups");
        QProcess refused;
        runVarmet(refused, {QStringLiteral("--backup"), blocked, QStringLiteral("--dir"), folder.dir()});
        QCOMPARE(refused.exitCode(), 1);
        // Skipping empty parts drops the piece after the final newline, so one line of output
        // counts as 1.
        const QStringList lines = QString::fromUtf8(refused.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(blocked), qPrintable(lines.first()));
        QVERIFY(QFile::exists(folder.databasePath()));
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included below
// it.
QTEST_MAIN(TestBackupWhileRunning)
#include "tst_backup_while_running.moc"
