#include "database/cut_record.h"
#include "database/cut_record_writer.h"
#include "database/station_database.h"
#include "tests/labels/small_disk.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const QDateTime CutTime = QDateTime(QDate(2024, 1, 17), QTime(7, 10, 5, 123));

CutEntry entry(int num, const QString &order = u"240117"_qs, const QString &station = u"Станок 1"_qs,
               const QString &fingerprint = u"9f86d081884c7d65"_qs)
{
    return {CutTime, station, order, num, 1000.5 + num, 10005 + num, PositionOutcome::Cut, 3, fingerprint};
}

QString entryText(const CutEntry &e)
{
    return QStringList{e.time.toString(Qt::ISODateWithMs),
                       e.station,
                       e.orderName,
                       QString::number(e.positionNum),
                       QString::number(e.targetMm),
                       QString::number(e.axisTenths),
                       outcomeText(e.outcome),
                       QString::number(e.orderPositions),
                       e.orderFingerprint}
        .join(u'|');
}

QStringList entryTexts(const QList<CutEntry> &entries)
{
    QStringList texts;
    for (const CutEntry &e : entries)
        texts << entryText(e);
    return texts;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A journal line as the station writes it for entry(num).
QByteArray journalLine(int num)
{
    return u"2024-01-17T07:10:05.123\tСтанок 1\t240117\t%1\t%2,5\t%3\tcut\t3\t9f86d081884c7d65\n"_qs.arg(num)
        .arg(1000 + num)
        .arg(10005 + num)
        .toUtf8();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

struct Station
{
    TempStation folder;
    StationDatabase database;

    QString journalPath() const { return folder.path(u"log/cut-journal.txt"_qs); }
    QStringList recorded() { return entryTexts(readCutEntries(database, CutTime.addDays(-1), CutTime.addDays(1))); }
    int journalLines() const { return int(fileBytes(journalPath()).count('\n')); }
    void reconnect() { database.connect(folder.databasePath()); }
};

std::unique_ptr<Station> station()
{
    auto s = std::make_unique<Station>();
    if (!s->folder.isValid())
        qFatal("%s", qPrintable(s->folder.error()));
    s->reconnect();
    ensureCutRecordTables(s->database);
    return s;
}

// Books each entry as the machine does, one cut at a time with the event
// loop running in between; the writes go on on the record's thread.
void bookEach(CutRecordWriter &writer, const QList<CutEntry> &entries)
{
    for (const CutEntry &e : entries) {
        writer.book(e);
        QCoreApplication::processEvents();
    }
}

// A small disk for the station's database: the database lets go of its file
// before the disk is taken away.
struct DatabaseOnSmallDisk
{
    DatabaseOnSmallDisk(StationDatabase &database, const QString &folder)
        : database(database), disk(folder, qint64{4} * 1024 * 1024)
    {}
    ~DatabaseOnSmallDisk() { database.disconnect(); }
    DatabaseOnSmallDisk(const DatabaseOnSmallDisk &) = delete;
    DatabaseOnSmallDisk &operator=(const DatabaseOnSmallDisk &) = delete;

    StationDatabase &database;
    SmallDisk disk;
};

enum class DatabaseFault
{
    Disconnected,
    InsertsRefused,
    DiskFull,
};

} // namespace

class CutRecordWriterTest : public QObject
{
    Q_OBJECT
    VirtualClock m_clock;

private slots:
    // The station killed between the cut and the database write: the next
    // start finds the entry in the journal and writes it once, with every
    // field as booked, also when the row was committed before the kill and
    // only the journal still held it, and when the journal is replayed again.
    void killedStationsEntryIsWrittenOnce_data()
    {
        QTest::addColumn<CutEntry>("booked");
        QTest::addColumn<bool>("committedBeforeKill");

        QTest::newRow("killed before the write") << entry(1) << false;
        QTest::newRow("tabs, line breaks and backslashes in names")
            << entry(2, u"240117\n\\B\t2\r"_qs, u"Станок\t1\\"_qs, QString()) << false;
        QTest::newRow("killed after the commit") << entry(3, u"240117;Б"_qs) << true;
    }

    void killedStationsEntryIsWrittenOnce()
    {
        QFETCH(CutEntry, booked);
        QFETCH(bool, committedBeforeKill);
        const auto s = station();

        const pid_t child = ::fork();
        if (child == 0) {
            // The station at the cut: the entry is booked and the process
            // dies before its event loop or any destructor runs.
            auto *writer = new CutRecordWriter(s->database, s->journalPath());
            writer->book(booked);
            ::kill(::getpid(), SIGKILL);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QCOMPARE(s->recorded(), QStringList());
        QCOMPARE(s->journalLines(), 1);
        if (committedBeforeKill)
            writeCutEntry(s->database, booked);

        for (int start = 0; start < 2; ++start) {
            CutRecordWriter writer(s->database, s->journalPath());
            QCOMPARE(writer.waitingCount(), 1 - start);
            writer.replayJournal();
            QTRY_COMPARE(writer.waitingCount(), 0);
        }
        QCOMPARE(s->recorded(), QStringList{entryText(booked)});
        QCOMPARE(fileBytes(s->journalPath()), QByteArray());
    }

    // A station that ends normally writes what waits on its way out, also
    // when it ends right after the cut.
    void endingWriterWritesWhatWaits()
    {
        const auto s = station();
        {
            CutRecordWriter writer(s->database, s->journalPath());
            writer.book(entry(1));
        }
        QCOMPARE(s->recorded(), QStringList{entryText(entry(1))});
        QCOMPARE(fileBytes(s->journalPath()), QByteArray());
    }

    // Three cuts while the database cannot take them: each failure is told,
    // the entries wait in the journal, and once the database is back the
    // retry writes them in the order booked.
    void failedWritesWaitAndFollowInOrder_data()
    {
        QTest::addColumn<DatabaseFault>("fault");
        QTest::addColumn<QString>("reason");

        QTest::newRow("database disconnected") << DatabaseFault::Disconnected << databaseNotConnectedText();
        QTest::newRow("inserts refused") << DatabaseFault::InsertsRefused << u"CUTS_CLOSED"_qs;
        QTest::newRow("database's disk full")
            << DatabaseFault::DiskFull << QString::fromLocal8Bit(std::strerror(ENOSPC));
    }

    void failedWritesWaitAndFollowInOrder()
    {
        QFETCH(DatabaseFault, fault);
        QFETCH(QString, reason);
        const auto s = station();
        // Made before the writer: it goes after the writer's connection.
        std::unique_ptr<DatabaseOnSmallDisk> disk;
        if (fault == DatabaseFault::DiskFull)
            disk = std::make_unique<DatabaseOnSmallDisk>(s->database, s->folder.path(u"small-disk"_qs));
        CutRecordWriter writer(s->database, s->journalPath());
        QSignalSpy failed(&writer, &CutRecordWriter::writeFailed);
        QSignalSpy recovered(&writer, &CutRecordWriter::allWritten);

        if (fault == DatabaseFault::Disconnected) {
            s->database.disconnect();
        } else if (fault == DatabaseFault::InsertsRefused) {
            s->database.runStatement(u"CREATE EXCEPTION CUTS_CLOSED 'The cut record is closed'"_qs);
            s->database.runStatement(u"CREATE TRIGGER CUTS_CLOSED FOR CUTS ACTIVE BEFORE INSERT POSITION 1 "
                                     u"AS BEGIN EXCEPTION CUTS_CLOSED; END"_qs);
        } else {
            if (!disk->disk.problem().isEmpty())
                QSKIP(qPrintable(disk->disk.problem()));
            const QString onDisk = QDir(disk->disk.folder()).filePath(u"KV.GDB"_qs);
            s->database.disconnect();
            QVERIFY(QFile::copy(s->folder.databasePath(), onDisk));
            s->database.connect(onDisk);
            s->database.runStatement(u"CREATE TABLE BALLAST (T VARCHAR(8000))"_qs);
            QVERIFY(disk->disk.fillLeaving(0));
            // The file takes what fits into its free pages, then cannot grow.
            try {
                for (;;)
                    s->database.runStatement(u"INSERT INTO BALLAST VALUES (?)"_qs, {QString(8000, u'x')});
            } catch (const StationError &) {
            }
            // The record's own pages may keep room that a ballast row never
            // takes: filled too, with cuts a year before the ones read back.
            try {
                for (;;)
                    writeCutEntry(s->database,
                                  {CutTime.addYears(-1), u"ballast"_qs, u"0"_qs, 1, 1, 0, PositionOutcome::Cut, 1, {}});
            } catch (const StationError &) {
            }
        }
        // One time for all three: the record's order is then the order of
        // writing. Each cut tries at once and fails.
        const QList<CutEntry> cuts = {entry(3), entry(1), entry(2)};
        for (const CutEntry &cut : cuts) {
            const qsizetype failedBefore = failed.size();
            writer.book(cut);
            QTRY_COMPARE(failed.size(), failedBefore + 1);
        }
        QCOMPARE(s->journalLines(), 3);
        QCOMPARE(writer.waitingCount(), 3);

        m_clock.advance(CutRecordWriter::RetryEveryMs);
        QTRY_COMPARE(failed.size(), 4);
        for (const QList<QVariant> &signal : std::as_const(failed))
            QVERIFY2(signal.at(0).toString().contains(reason), qPrintable(signal.at(0).toString()));
        QCOMPARE(recovered.size(), 0);
        QCOMPARE(writer.waitingCount(), 3);

        if (fault == DatabaseFault::Disconnected)
            s->reconnect();
        else if (fault == DatabaseFault::InsertsRefused)
            s->database.runStatement(u"DROP TRIGGER CUTS_CLOSED"_qs);
        else
            QVERIFY(QFile::remove(QDir(disk->disk.folder()).filePath(u"filler"_qs)));
        QCOMPARE(s->recorded(), QStringList());
        m_clock.advance(CutRecordWriter::RetryEveryMs);

        QTRY_COMPARE(recovered.size(), 1);
        QCOMPARE(s->recorded(), entryTexts(cuts));
        QCOMPARE(failed.size(), 4);
        QCOMPARE(writer.waitingCount(), 0);
        QTRY_COMPARE(fileBytes(s->journalPath()), QByteArray());
        m_clock.advance(CutRecordWriter::RetryEveryMs);
        QCOMPARE(s->recorded().size(), 3);
    }

    // An order name the database's code page cannot hold can never be
    // written: it is told and dropped, and the cuts after it are written.
    void refusedEntryHoldsUpNoOther_data()
    {
        QTest::addColumn<bool>("afterFailedWrite");
        QTest::newRow("written at once") << false;
        QTest::newRow("retried after a failed write") << true;
    }

    void refusedEntryHoldsUpNoOther()
    {
        QFETCH(bool, afterFailedWrite);
        const auto s = station();
        CutRecordWriter writer(s->database, s->journalPath());
        QSignalSpy failed(&writer, &CutRecordWriter::writeFailed);
        QSignalSpy recovered(&writer, &CutRecordWriter::allWritten);

        if (afterFailedWrite)
            s->database.disconnect();
        const CutEntry unwritable = entry(2, u"Заказ ☃"_qs);
        writer.book(entry(1));
        writer.book(unwritable);
        writer.book(entry(3));
        if (afterFailedWrite) {
            QTRY_VERIFY(!failed.isEmpty());
            QCOMPARE(writer.waitingCount(), 3);
            s->reconnect();
            m_clock.advance(CutRecordWriter::RetryEveryMs);
        }

        QTRY_COMPARE(writer.waitingCount(), 0);
        QCOMPARE(s->recorded(), entryTexts({entry(1), entry(3)}));
        QTRY_COMPARE(fileBytes(s->journalPath()), QByteArray());
        QVERIFY2(failed.last().at(0).toString().contains(u"transliterate"_qs),
                 qPrintable(failed.last().at(0).toString()));
        qsizetype refusals = 0;
        for (const QList<QVariant> &signal : std::as_const(failed))
            refusals += signal.at(0).toString().contains(u"transliterate"_qs) ? 1 : 0;
        QCOMPARE(refusals, 1);
        QCOMPARE(recovered.size(), afterFailedWrite ? 1 : 0);
    }

    // The journal's disk full: the entries wait in memory, go into the
    // journal when the disk has room again and into the database when it is
    // back; with the database there all along they are written at once.
    void fullJournalDiskKeepsEntriesInMemory_data()
    {
        QTest::addColumn<bool>("databaseAway");
        QTest::newRow("database there") << false;
        QTest::newRow("database away as well") << true;
    }

    void fullJournalDiskKeepsEntriesInMemory()
    {
        QFETCH(bool, databaseAway);
        const auto s = station();
        const SmallDisk disk(s->folder.path(u"log"_qs), qint64{64} * 1024);
        if (!disk.problem().isEmpty())
            QSKIP(qPrintable(disk.problem()));
        QVERIFY(disk.fillLeaving(0));
        CutRecordWriter writer(s->database, s->journalPath());
        QSignalSpy failed(&writer, &CutRecordWriter::writeFailed);
        QSignalSpy recovered(&writer, &CutRecordWriter::allWritten);
        const QList<CutEntry> cuts = {entry(1), entry(2), entry(3)};
        const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));

        // The order in which they were heard: the notice ends with the last.
        QStringList heard;
        connect(&writer, &CutRecordWriter::writeFailed, this, [&heard] { heard << u"failed"_qs; });
        connect(&writer, &CutRecordWriter::allWritten, this, [&heard] { heard << u"written"_qs; });

        if (databaseAway)
            s->database.disconnect();
        bookEach(writer, cuts);
        const auto toldNoSpace = [&] {
            return std::any_of(failed.cbegin(), failed.cend(), [&](const QList<QVariant> &signal) {
                return signal.at(0).toString().contains(noSpace);
            });
        };
        QTRY_VERIFY(toldNoSpace());
        QCOMPARE(fileBytes(s->journalPath()), QByteArray());
        if (!databaseAway) {
            QTRY_COMPARE(heard.last(), u"written"_qs);
            QCOMPARE(s->recorded(), entryTexts(cuts));
            QCOMPARE(writer.waitingCount(), 0);
            return;
        }
        QCOMPARE(writer.waitingCount(), 3);

        QVERIFY(QFile::remove(QDir(disk.folder()).filePath(u"filler"_qs)));
        m_clock.advance(CutRecordWriter::RetryEveryMs);
        QTRY_COMPARE(s->journalLines(), 3);
        QCOMPARE(writer.waitingCount(), 3);
        QCOMPARE(recovered.size(), 0);

        s->reconnect();
        m_clock.advance(CutRecordWriter::RetryEveryMs);
        QTRY_COMPARE(recovered.size(), 1);
        QCOMPARE(s->recorded(), entryTexts(cuts));
        QCOMPARE(writer.waitingCount(), 0);
        QTRY_COMPARE(fileBytes(s->journalPath()), QByteArray());
        QCOMPARE(heard.last(), u"written"_qs);
    }

    // A journal line that does not read back whole books nothing: it is set
    // aside beside the journal, after what an earlier start set aside there,
    // and told once; the whole lines around it are written. The next start
    // finds nothing more to tell.
    void damagedJournalLinesAreSetAside_data()
    {
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<QList<int>>("written");
        QTest::addColumn<QByteArray>("setAside");

        QByteArray withNul = journalLine(1);
        withNul.replace("240117", QByteArray("2401\0\0", 6));
        QByteArray missingField = journalLine(1);
        missingField.replace("\t9f86d081884c7d65", "");
        const QByteArray torn = journalLine(2).left(40);

        QTest::newRow("NUL bytes in the order name") << withNul << QList<int>{} << withNul;
        QTest::newRow("last line torn off") << journalLine(1) + torn << QList<int>{1} << torn + '\n';
        QTest::newRow("a field missing") << missingField << QList<int>{} << missingField;
        QTest::newRow("whole line after a damaged one") << withNul + journalLine(2) << QList<int>{2} << withNul;
        QTest::newRow("not UTF-8") << journalLine(1).replace("Станок", "\xff\xfe") << QList<int>{}
                                   << journalLine(1).replace("Станок", "\xff\xfe");
    }

    void damagedJournalLinesAreSetAside()
    {
        QFETCH(QByteArray, journal);
        QFETCH(QList<int>, written);
        QFETCH(QByteArray, setAside);
        const auto s = station();
        const QString damagedPath = s->journalPath() + u".damaged"_qs;
        const QByteArray earlier = "set aside by an earlier start\n";
        writeFile(s->journalPath(), journal);
        writeFile(damagedPath, earlier);
        QList<CutEntry> expected;
        for (const int num : written)
            expected << entry(num);

        for (int start = 0; start < 2; ++start) {
            CutRecordWriter writer(s->database, s->journalPath());
            QSignalSpy failed(&writer, &CutRecordWriter::writeFailed);
            writer.replayJournal();
            QTRY_COMPARE(s->recorded(), entryTexts(expected));
            QTRY_COMPARE(fileBytes(s->journalPath()), QByteArray());
            QCOMPARE(fileBytes(damagedPath), earlier + setAside);
            QCOMPARE(failed.size(), 1 - start);
            if (start == 0)
                QVERIFY2(failed.first().at(0).toString().contains(QDir::toNativeSeparators(damagedPath)),
                         qPrintable(failed.first().at(0).toString()));
        }
    }

    // Lines that cannot be set aside (the folder refuses the file) stay in
    // the journal, the evidence kept, until a start can set them aside.
    void damagedLinesStayInTheJournalUntilSetAside()
    {
        const auto s = station();
        const QString damagedPath = s->journalPath() + u".damaged"_qs;
        QByteArray withNul = journalLine(1);
        withNul.replace("240117", QByteArray("2401\0\0", 6));
        writeFile(s->journalPath(), withNul + journalLine(2));
        QVERIFY(QDir().mkpath(damagedPath)); // a folder where the file would go
        {
            CutRecordWriter writer(s->database, s->journalPath());
            QSignalSpy failed(&writer, &CutRecordWriter::writeFailed);
            writer.replayJournal();
            QTRY_COMPARE(s->recorded(), entryTexts({entry(2)}));
            QTRY_VERIFY(!failed.isEmpty());
            QVERIFY2(failed.first().at(0).toString().contains(QDir::toNativeSeparators(damagedPath)),
                     qPrintable(failed.first().at(0).toString()));
            QVERIFY(fileBytes(s->journalPath()).startsWith(withNul));
        }
        QVERIFY(fileBytes(s->journalPath()).startsWith(withNul));

        QVERIFY(QDir(damagedPath).removeRecursively());
        CutRecordWriter writer(s->database, s->journalPath());
        writer.replayJournal();
        QTRY_COMPARE(fileBytes(damagedPath), withNul);
        QTRY_COMPARE(fileBytes(s->journalPath()), QByteArray());
        QCOMPARE(s->recorded(), entryTexts({entry(2)}));
    }
};

QTEST_GUILESS_MAIN(CutRecordWriterTest)
#include "tst_cut_record_writer.moc"
