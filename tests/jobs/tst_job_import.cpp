#include "core/station_error.h"
#include "core/trace_log.h"
#include "database/cut_record.h"
#include "database/station_database.h"
#include "jobs/headless_import.h"
#include "jobs/job_file.h"
#include "jobs/job_folder.h"
#include "jobs/job_import.h"
#include "tests/support/temp_station.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

void writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(QDir(folder).filePath(name));
    // A failed check here leaves this helper only: the test is marked as failed, yet the caller
    // goes on.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.fileName()));
    file.write(bytes);
}

// Each row's columns joined by "|", nulls shown as <null>.
QStringList rows(StationDatabase &database, const QString &sql)
{
    QStringList result;
    for (const QSqlRecord &record : database.openQuery(sql)) {
        // Values are compared as text, so numbers and booleans appear as "1200.5" and "true" in
        // the expected rows.
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns << (record.isNull(i) ? QStringLiteral("<null>") : record.value(i).toString());
        result << columns.join(u'|');
    }
    return result;
}

QString orderListText(const QList<StoredOrder> &orders)
{
    // Gives "1 240117, 2 240118": key and name together, so comparing two such texts also shows
    // orders stored again under new keys.
    QStringList entries;
    for (const StoredOrder &order : orders)
        entries << QString::number(order.id) + u' ' + order.name;
    return entries.join(u", ");
}

// Positions with their order; labels with the order and number of the
// position they are linked to (0 when linked to no position at all).
const QString positionsSql =
    QStringLiteral("select g.name, c.num, c.axis, c.k0, c.k1, c.k5, c.poz_stiker from coordinates c "
                   "join grorders g on g.grordersid = c.grordersid order by c.coordinatesid");
// The left joins keep a label whose coordinatesid matches no position; an inner join would drop it
// from the result and the tests would miss it.
const QString labelsSql =
    QStringLiteral("select s.coordinatesid, g.name, c.num, s.pole01, s.pole02, s.pole03, s.pole04, s.pole11, s.pole12 "
                   "from stickers s left join coordinates c on c.coordinatesid = s.coordinatesid "
                   "left join grorders g on g.grordersid = c.grordersid order by s.stickersid");

const QString twelve = QStringLiteral("Иванов;Заказ 17;240117;3;5;6;4LAM4;17.01.24;9;10;11;12");

// Keys grow as orders are inserted, so this listing shows the order in which the files were
// imported.
const QString ordersByIdSql = QStringLiteral("select name from grorders order by grordersid");

// Stands by a FIFO while the station works. Should the station open it for
// reading, it would wait for a writer for ever: the watch then comes as that
// writer and leaves at once, so the test fails instead of hanging.
class PipeWatch
{
public:
    explicit PipeWatch(const QString &pipe) : m_pipe(QFile::encodeName(pipe))
    {
        // Started in the constructor's body, when the flags below are already initialised, though
        // m_thread is declared after them. The lambda holds this, so the watch must stay where it
        // is while the thread runs.
        m_thread = std::thread([this] {
            while (!m_stop) {
                // Succeeds only while a reader has the pipe open.
                const int fd = ::open(m_pipe.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    // Opening the write end releases a reader stuck in its own open, and the close
                    // that follows gives that reader end of file.
                    m_opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    // A failed check leaves the test early; without the join here, destroying a running
    // std::thread would end the whole program.
    ~PipeWatch() { stop(); }

    // True when the station had the pipe open at some point.
    bool stop()
    {
        // May be called again, as the destructor does after an explicit stop: joinable() is false
        // by then. The flag is read after the join, so the last attempt of the thread is counted.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_opened;
    }

private:
    QByteArray m_pipe;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};

// A 12-field label line for the position before it.
QByteArray labelLine(int n)
{
    return "*#label " + QByteArray::number(n) + ";b;c;d;e;f;g;h;i;j;k;l\n";
}

// A job file whose positions carry the given numbers of labels: the first
// two on the position's line, the rest on "*#" lines after it. A label
// count below zero puts a label line before the first position. bad, when
// given, is the 1-based position whose first label the database refuses.
QByteArray jobWithLabels(const QList<int> &labelCounts, int bad = 0)
{
    QByteArray job("6000;3210;1;4M1\n");
    const auto label = [bad](int position, int n) -> QByteArray {
        // Labels are named by position and number, such as "p3l2", so a label linked to the wrong
        // position can be told apart. The refused one gets the byte 0x98 in front, and only as the
        // first label of its position.
        const QByteArray first = bad > 0 && position == bad && n == 1 ? QByteArray("bad \x98") : QByteArray("p");
        return first + QByteArray::number(position) + "l" + QByteArray::number(n) + ";b;c;d;e;f;g;h;i;j;k;l";
    };
    for (int i = 0; i < labelCounts.size(); ++i) {
        const int position = i + 1;
        const int count = labelCounts.at(i);
        // The entry uses up its number without making a position. With -1 first, the next entry
        // writes K5 2 and mark M2 but is numbered 1 by the parser.
        if (count < 0) {
            job += "*#" + label(0, position) + '\n';
            continue;
        }
        // Entry 10 gives "3;A110;0;0;0;10*M10": K5 and the mark repeat the entry's number, which
        // the trace checks look for. A mark holds four characters, so this works up to M999.
        job += QByteArray::number(position % 7) + ";A" + QByteArray::number(100 + position) + ";0;0;0;" +
               QByteArray::number(position) + "*M" + QByteArray::number(position);
        // With two labels on the line the first runs on past the second "#", so its twelfth field
        // is read as "l#p1l2". Both writers get their labels from the parser, so they agree on it.
        for (int n = 1; n <= qMin(count, 2); ++n)
            job += '#' + label(position, n);
        job += '\n';
        for (int n = 3; n <= count; ++n)
            job += "*#" + label(position, n) + '\n';
    }
    return job;
}

// Every column of the three job tables, keys included, in key order (the
// creation time aside).
QStringList jobTables(StationDatabase &database)
{
    // The keys and links are part of the text, so two databases compare equal only if rows were
    // also inserted in the same order with the same numbers.
    return rows(database, QStringLiteral("select grordersid, name, rcomment, datedeleted from grorders order by 1")) +
           rows(database, QStringLiteral("select * from coordinates order by 1")) +
           rows(database, QStringLiteral("select * from stickers order by 1"));
}

// The rows as a plain writer stores them: one statement per row in file
// order, a refused label left out, each row linked by the generators.
void writeRowByRow(StationDatabase &database, const QList<JobFile> &jobs)
{
    // One transaction spans the jobs, with the commit as the last step.
    StationDatabase::Transaction transaction(database);
    // A null QString is replaced by an empty one, so an empty axis, mark or label field is passed
    // as empty text and not as a null value.
    const auto text = [](const QString &value) { return value.isNull() ? QVariant(QStringLiteral("")) : value; };
    const auto insertLabel = [&](const JobLabel &label) {
        QVariantList values;
        for (const QString &field : label.fields)
            values << text(field);
        try {
            // gen_id with a step of 0 reads the generator without moving it. The label is
            // therefore linked to the position inserted last, even one from an earlier file, or to
            // 0 when there has been none.
            database.runStatement(
                QStringLiteral("INSERT INTO STICKERS (COORDINATESID, POLE01, POLE02, POLE03, POLE04, POLE05, POLE06, "
                               "POLE07, POLE08, POLE09, POLE10, POLE11, POLE12) VALUES (gen_id(gen_coordinates_id, "
                               "0), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values);
        } catch (const StationDatabase::ValuesRefused &) {
        }
    };
    for (const JobFile &job : jobs) {
        database.runStatement(QStringLiteral("INSERT INTO GRORDERS (NAME, DATECREATED) VALUES (?, current_timestamp)"),
                              {job.orderName});
        // An order from an empty file has no comment and keeps a null there; an empty first line
        // stores empty text.
        if (job.comment)
            database.runStatement(
                QStringLiteral("update grorders g set g.rcomment = ? where g.grordersid = gen_id(gen_grorders_id,0)"),
                {*job.comment});
        qsizetype next = 0;
        // Starts at -1 to write the labels that stand before the first position. The single pass
        // with next relies on the labels' position indexes never going down; a label out of order
        // would stop it and leave out the rest.
        for (int i = -1; i < job.positions.size(); ++i) {
            if (i >= 0) {
                const JobPosition &p = job.positions.at(i);
                database.runStatement(
                    QStringLiteral("INSERT INTO COORDINATES (GRORDERSID, AXIS, K0, K1, K2, K3, K4, K5, num,poz_stiker) "
                                   "VALUES (gen_id(gen_grorders_id, 0), ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {text(p.axis), p.k[0], p.k[1], p.k[2], p.k[3], p.k[4], p.k[5], p.num, text(p.stickerMark)});
            }
            for (; next < job.labels.size() && job.labels.at(next).positionIndex == i; ++next)
                insertLabel(job.labels.at(next));
        }
    }
    transaction.commit();
}

} // namespace

class TestJobImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void folderImportWritesAndLinksRows();
    void quotesAreStoredAsWritten();
    void reimportReplacesOrdersAndKeysGrow();
    void failedImportKeepsPreviousJob_data();
    void failedImportKeepsPreviousJob();
    void refusedLabelIsTracedAndSkipped();
    void batchesWriteWhatARowByRowWriterWrites_data();
    void batchesWriteWhatARowByRowWriterWrites();
    void headlessImport();
    void headlessListEscapesNames_data();
    void headlessListEscapesNames();
    void filesGoInTheOrderOfAWindowsListing();
    void namesWrittenInTheWindowsCodePage();
    void folderWithoutJobFilesKeepsTheStoredJob_data();
    void folderWithoutJobFilesKeepsTheStoredJob();
    void pipesAreNeverWaitedOn();
    void storageFailureEndsTheImport();
    void progressCountsFilesThenPositions();

private:
    void connectDatabase();
    QString makeFolder(const QString &name);
    // A small valid job the failure tests must find intact afterwards.
    QList<StoredOrder> importPreviousJob();

    // Holds the database file that m_database has open, so the connection has to be closed before
    // this is reset or replaced.
    std::unique_ptr<TempStation> m_station;
    std::unique_ptr<QTemporaryDir> m_jobs;
    std::unique_ptr<StationDatabase> m_database;
    std::unique_ptr<TraceLog> m_trace;
};

void TestJobImport::init()
{
    m_station = std::make_unique<TempStation>();
    // When this check fails, Qt Test skips the test function, so the tests need not look at the
    // station again.
    QVERIFY2(m_station->isValid(), qPrintable(m_station->error()));
    m_jobs = std::make_unique<QTemporaryDir>();
    m_database = std::make_unique<StationDatabase>();
    m_trace = std::make_unique<TraceLog>();
    connectDatabase();
}

void TestJobImport::cleanup()
{
    // The connection goes first, before the station whose database file it uses.
    m_database.reset();
    m_jobs.reset();
    m_station.reset();
}

void TestJobImport::connectDatabase()
{
    m_database->connect(m_station->databasePath());
}

QString TestJobImport::makeFolder(const QString &name)
{
    QString folder = QDir(m_jobs->path()).filePath(name);
    // Does nothing when the folder is already there, which lets importPreviousJob run twice in one
    // test.
    QDir().mkpath(folder);
    return folder;
}

QList<StoredOrder> TestJobImport::importPreviousJob()
{
    // Stores one order with one position and one label. A folder import replaces the stored
    // orders, so calling this again leaves one order, with a higher key.
    const QString folder = makeFolder(QStringLiteral("previous"));
    writeFile(folder, QStringLiteral("100001.txt"),
              cp1251(QStringLiteral("6000;3210;1;4M1\n1;A1500;0;0;0;1*A1#") + twelve + u'\n'));
    return importJobFolder(*m_database, *m_trace, folder).orders;
}

void TestJobImport::folderImportWritesAndLinksRows()
{
    const QString folder = makeFolder(QStringLiteral("job"));
    // Sorted by name whatever the case of the extension; a label line before
    // the first position of a file links to the position inserted before it:
    // none at all in a fresh database, else the previous file's last one.
    writeFile(folder, QStringLiteral("240117.txt"),
              cp1251(QStringLiteral("6000;3210;1;4M1;\r\n*#ранний;1;2;3;4;5;6;7;8;9;10;11\r\n"
                                    "1;A1200.5;2;3;4;12*A1#") +
                     twelve + QStringLiteral("\r\n$;950;420;Я-4\r\n")));
    writeFile(folder, QStringLiteral("240118.TXT"),
              cp1251(QStringLiteral("3210;2250;2;4M1\n*#следующий;1;2;3;4;5;6;7;8;9;10;11\n1;A700;0;0;0;7\n")));
    writeFile(folder, QStringLiteral("240119.txt"), QByteArray());
    writeFile(folder, QStringLiteral("240120.txt"), QByteArray("\n 1;  800;0;0;0;1 \n"));
    writeFile(folder, QStringLiteral("notes.pdf"), QByteArray("1;A1;2;3;4;5\n1;A1;2;3;4;5"));
    writeFile(folder, QStringLiteral("240121.txt.bak"), QByteArray("1;A1;2;3;4;5\n1;A1;2;3;4;5"));
    QDir(folder).mkdir(QStringLiteral("folder.txt"));

    const QList<StoredOrder> orders = importJobFolder(*m_database, *m_trace, folder).orders;

    QCOMPARE(orderListText(orders), QStringLiteral("1 240117, 2 240118, 3 240119, 4 240120"));
    // Named by no chosen file, the job is kept as its first job file.
    QCOMPARE(storedJobFilePath(*m_database), QDir(folder).filePath(QStringLiteral("240117.txt")));
    QCOMPARE(rows(*m_database, QStringLiteral("select name, rcomment, datecreated is not null from grorders "
                                              "order by grordersid")),
             QStringList({QStringLiteral("240117|6000;3210;1;4M1;|true"), QStringLiteral("240118|3210;2250;2;4M1|true"),
                          QStringLiteral("240119|<null>|true"), QStringLiteral("240120||true")}));
    QCOMPARE(rows(*m_database, positionsSql),
             QStringList({QStringLiteral("240117|1|A|1|1200.5|12|A1"), QStringLiteral("240118|1|A|1|700|7|"),
                          QStringLiteral("240120|1||1|800|1|")}));
    QCOMPARE(rows(*m_database, labelsSql), QStringList({QStringLiteral("0|<null>|<null>|ранний|1|2|3|10|11"),
                                                        QStringLiteral("1|240117|1|Иванов|Заказ 17|240117|3|11|12"),
                                                        QStringLiteral("1|240117|1|950|420|Я-4|3|11|$"),
                                                        QStringLiteral("1|240117|1|следующий|1|2|3|10|11")}));
    QCOMPARE(m_trace->lines(),
             QStringList(
                 {QStringLiteral("INSERT INTO COORDINATES (GRORDERSID, AXIS, K0, K1, K2, K3, K4, K5, "
                                 "num,poz_stiker) VALUES (gen_id(gen_grorders_id, 0), 'A',1,1200.5,2,3,4,12,1,'A1');"),
                  QStringLiteral("INSERT INTO COORDINATES (GRORDERSID, AXIS, K0, K1, K2, K3, K4, K5, "
                                 "num,poz_stiker) VALUES (gen_id(gen_grorders_id, 0), 'A',1,700,0,0,0,7,1,'');"),
                  QStringLiteral("INSERT INTO COORDINATES (GRORDERSID, AXIS, K0, K1, K2, K3, K4, K5, "
                                 "num,poz_stiker) VALUES (gen_id(gen_grorders_id, 0), '',1,800,0,0,0,1,1,'');")}));
}

void TestJobImport::quotesAreStoredAsWritten()
{
    const QString folder = makeFolder(QStringLiteral("quotes"));
    // A quote stands in each kind of text: file name, comment, axis, mark and label. The second
    // field "'1500" gives the axis "'" and K1 1500.
    writeFile(folder, QStringLiteral("O'Neil.txt"),
              cp1251(QStringLiteral("Лист 'A';6000;3210\n1;'1500;0;0;0;2*'Q#it's;b;c;d;e;f;g;h;i;j;k;l\n")));
    importJobFolder(*m_database, *m_trace, folder);
    QCOMPARE(rows(*m_database, QStringLiteral("select name, rcomment from grorders")),
             QStringList{QStringLiteral("O'Neil|Лист 'A';6000;3210")});
    QCOMPARE(rows(*m_database, QStringLiteral("select axis, k1, poz_stiker from coordinates")),
             QStringList{QStringLiteral("'|1500|'Q")});
    // In a label the parser turns the quote into a star; in the other places it is stored
    // unchanged.
    QCOMPARE(rows(*m_database, QStringLiteral("select pole01 from stickers")), QStringList{QStringLiteral("it*s")});
}

void TestJobImport::reimportReplacesOrdersAndKeysGrow()
{
    const QList<StoredOrder> first = importPreviousJob();
    const QList<StoredOrder> second = importPreviousJob();
    QCOMPARE(first.size(), 1);
    QCOMPARE(second.size(), 1);
    // Deleting the rows does not set the generators back, so a replaced order is never given its
    // old key again.
    QVERIFY(second.first().id > first.first().id);
    // The positions and labels of the deleted order went with it.
    QCOMPARE(rows(*m_database, QStringLiteral("select count(*) from coordinates")), QStringList{QStringLiteral("1")});
    QCOMPARE(rows(*m_database, labelsSql).size(), 1);
    // The second import wrote position 2, and its label must follow to the new key.
    QVERIFY(rows(*m_database, labelsSql).first().startsWith(QStringLiteral("2|100001|1|")));

    // One file on its own adds an order and keeps those stored.
    writeFile(m_jobs->path(), QStringLiteral("100002.txt"), QByteArray("sheet\n1;B400;0;0;0;1\n"));
    importJobFile(*m_database, *m_trace, QDir(m_jobs->path()).filePath(QStringLiteral("100002.txt")));
    // The added order takes the very next key, which shows that the import of one file used up no
    // others.
    QCOMPARE(orderListText(readOrderList(*m_database)),
             QString::number(second.first().id) + QStringLiteral(" 100001, ") + QString::number(second.first().id + 1) +
                 QStringLiteral(" 100002"));
}

void TestJobImport::failedImportKeepsPreviousJob_data()
{
    QTest::addColumn<QByteArray>("badFile");
    QTest::addColumn<QString>("expectedError");
    // A good position comes before the bad one, so the error is met when part of the file has
    // already been read.
    QTest::newRow("comma decimals") << QByteArray("6000;3210\n1;A800;0;0;0;1\n2;A1200,5;0;0;0;1\n")
                                    << QStringLiteral("Файл задания 2.txt, строка 3: K1 \"1200,5\" не число");
    QTest::newRow("empty number") << QByteArray("6000;3210\n1;A800;;0;0;1\n")
                                  << QStringLiteral("Файл задания 2.txt, строка 2: поле K2 пустое");
    QTest::newRow("missing label fields")
        << QByteArray("6000;3210\n1;A800;0;0;0;1#a;b;c\n")
        << QStringLiteral("Файл задания 2.txt, строка 2: в этикетке полей через \";\": 3, нужно 12");
    // 0x98 is no character of the code page: the database cannot store it.
    QTest::newRow("position the database refuses")
        << QByteArray("6000;3210\n1;A800;0;0;0;1\n2;\x98"
                      "900;0;0;0;1\n")
        << QStringLiteral("Файл задания 2.txt, строка 3: база данных не приняла её значения. Исправьте "
                          "файл и загрузите задание снова.\narithmetic exception");
    {
        // Its batch is refused whole; the position is then found row by row.
        QByteArray job("6000;3210\n");
        for (int n = 1; n <= JobImporter::PositionsInBatch + 4; ++n)
            job += (n == 10 ? QByteArray("1;\x98") : QByteArray("1;A")) + QByteArray::number(800 + n) + ";0;0;0;1\n";
        QTest::newRow("position the database refuses in the middle of a batch")
            << job
            << QStringLiteral("Файл задания 2.txt, строка 11: база данных не приняла её значения. Исправьте "
                              "файл и загрузите задание снова.\narithmetic exception");
    }
    QTest::newRow("comment the database refuses")
        << QByteArray("sheet \x98\n1;A800;0;0;0;1\n")
        << QStringLiteral("Файл задания 2.txt, строка 1: база данных не приняла её значения. Исправьте файл и "
                          "загрузите задание снова.\narithmetic exception");
    // An empty byte array is the sign for the test to make a link to nowhere instead of a file.
    QTest::newRow("unreadable file") << QByteArray() << QStringLiteral("Файл задания 2.txt не читается");
}

void TestJobImport::failedImportKeepsPreviousJob()
{
    QFETCH(QByteArray, badFile);
    QFETCH(QString, expectedError);
    const QList<StoredOrder> before = importPreviousJob();
    const QStringList positionsBefore = rows(*m_database, positionsSql);
    const QStringList labelsBefore = rows(*m_database, labelsSql);
    const QString jobFileBefore = storedJobFilePath(*m_database);

    const QString folder = makeFolder(QStringLiteral("bad"));
    writeFile(folder, QStringLiteral("1.txt"), QByteArray("6000;3210\n1;A800;0;0;0;1\n"));
    if (badFile.isEmpty()) // a link to nowhere is listed but cannot be opened
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/2.txt"), QDir(folder).filePath(QStringLiteral("2.txt"))));
    else
        writeFile(folder, QStringLiteral("2.txt"), badFile);
    writeFile(folder, QStringLiteral("3.txt"), QByteArray("6000;3210\n1;A800;0;0;0;1\n"));

    try {
        importJobFolder(*m_database, *m_trace, folder, {}, QDir(folder).filePath(QStringLiteral("3.txt")));
        QFAIL("the import did not fail");
    } catch (const StationError &error) {
        QVERIFY2(error.message().startsWith(expectedError), qPrintable(error.message()));
    }
    QCOMPARE(orderListText(readOrderList(*m_database)), orderListText(before));
    QCOMPARE(rows(*m_database, positionsSql), positionsBefore);
    QCOMPARE(rows(*m_database, labelsSql), labelsBefore);
    QCOMPARE(storedJobFilePath(*m_database), jobFileBefore);
}

void TestJobImport::refusedLabelIsTracedAndSkipped()
{
    const QString folder = makeFolder(QStringLiteral("label"));
    writeFile(folder, QStringLiteral("1.txt"),
              QByteArray("6000;3210\n1;A800;0;0;0;1#bad \x98;b;c;d;e;f;g;h;i;j;k;l\n*#good;b;c;d;e;f;g;h;i;j;k;l\n"));
    // A refused label does not fail the import, unlike a refused position or comment; it is
    // counted in the result.
    QCOMPARE(importJobFolder(*m_database, *m_trace, folder).refusedLabels, 1);
    QCOMPARE(rows(*m_database, QStringLiteral("select pole01 from stickers")), QStringList{QStringLiteral("good")});
    QCOMPARE(m_trace->lines().size(), 2);
    // The start and the end of the line are checked apart, leaving out the place where the refused
    // byte stands, whose form as text is not fixed here.
    QVERIFY2(m_trace->lines().at(1).startsWith(QStringLiteral("error--  INSERT INTO STICKERS (COORDINATESID, POLE01, "
                                                              "POLE02, POLE03, POLE04, POLE05, POLE06, POLE07, POLE08, "
                                                              "POLE09, POLE10, POLE11, POLE12) VALUES "
                                                              "(gen_id(gen_coordinates_id, 0), 'bad ")),
             qPrintable(m_trace->lines().at(1)));
    QVERIFY(m_trace->lines().at(1).endsWith(QStringLiteral("','b','c','d','e','f','g','h','i','j','k','l');")));
}

void TestJobImport::batchesWriteWhatARowByRowWriterWrites_data()
{
    // The sizes come from the importer itself, so the cases stay at the edges of a batch when its
    // constants change.
    const int batch = JobImporter::PositionsInBatch;
    const int batchLabels = JobImporter::LabelsInBatchedPosition;
    QTest::addColumn<QList<QList<int>>>("files");
    QTest::addColumn<int>("bad");
    const auto two = [](int positions) { return QList<int>(positions, 2); };
    // The first file has a label and no position, the second neither; both must still give an
    // order.
    QTest::newRow("no positions, a label before them") << QList<QList<int>>{{-1}, {}} << 0;
    QTest::newRow("one position") << QList<QList<int>>{two(1)} << 0;
    QTest::newRow("one short of a batch") << QList<QList<int>>{two(batch - 1)} << 0;
    QTest::newRow("a batch") << QList<QList<int>>{two(batch)} << 0;
    // The extra position leaves a batch of one at the end of the file, and the next file must not
    // be joined to it under the wrong order.
    QTest::newRow("a batch and one, then the next file") << QList<QList<int>>{two(batch + 1), two(3)} << 0;
    // Starts as two full batches and three more, each with two labels; the changes below then
    // interrupt the even pattern.
    QList<int> mixed = two(2 * batch + 3);
    mixed[0] = -1;              // a label before the first position
    mixed[3] = 0;               // no label
    mixed[5] = 1;               // one label
    mixed[7] = batchLabels + 1; // one more than a batch place takes
    mixed[batch] = 12;          // more than one statement of its own takes
    QTest::newRow("label counts that break runs") << QList<QList<int>>{mixed, two(batch)} << 0;
    // The refused label belongs to position 10 of the first file. The labels around it must be
    // stored with the same keys and links as when written one by one.
    QTest::newRow("a label the database refuses in the middle of a batch")
        << QList<QList<int>>{two(batch + 4), two(2)} << 10;
}

void TestJobImport::batchesWriteWhatARowByRowWriterWrites()
{
    QFETCH(QList<QList<int>>, files);
    QFETCH(int, bad);
    // A job stored before, so that keys do not start at 1.
    importPreviousJob();
    const QString folder = makeFolder(QStringLiteral("batches"));
    // Both writers work from the same bytes and the same parser, so a difference in the tables can
    // only come from the writing.
    QList<JobFile> jobs;
    int positions = 0;
    for (int i = 0; i < files.size(); ++i) {
        const QString name = QStringLiteral("30000%1.txt").arg(i);
        const QByteArray bytes = jobWithLabels(files.at(i), i == 0 ? bad : 0);
        writeFile(folder, name, bytes);
        jobs << parseJobFile(name, bytes);
        positions += int(jobs.last().positions.size());
    }
    // A new trace, so that the position of the job stored before is not counted below.
    m_trace = std::make_unique<TraceLog>();
    QCOMPARE(importJobFolder(*m_database, *m_trace, folder).refusedLabels, bad > 0 ? 1 : 0);
    // The result is kept as text because the database behind it is about to be replaced.
    const QStringList imported = jobTables(*m_database);
    const QStringList trace = m_trace->lines();

    // The same start: the previous job, then every order deleted.
    m_database->disconnect();
    // The same steps on a new station bring the generators to the same values, so the tables can
    // be compared with their keys.
    m_station = std::make_unique<TempStation>();
    connectDatabase();
    importPreviousJob();
    // Done by hand here because the row-by-row writer deletes nothing. It removes the previous job
    // but leaves the generators where they are, as the import does.
    m_database->runStatement(QStringLiteral("Delete from GRORDERS"));
    writeRowByRow(*m_database, jobs);
    QCOMPARE(imported, jobTables(*m_database));

    // Each position is traced once, in file order, a refused label right
    // after its position.
    QVERIFY2(trace.size() == positions + (bad > 0 ? 1 : 0), qPrintable(trace.join(u'\n')));
    if (bad > 0) {
        const auto error = std::find_if(trace.begin(), trace.end(), [](const QString &line) {
            return line.startsWith(QStringLiteral("error--  "));
        });
        // Must come before the next check, which looks at the line before the one found: at the
        // first line, or with none found, there would be no such line to read.
        QVERIFY(error != trace.begin() && error != trace.end());
        // For a refusal at position 10 the line before has to end with ",10,'M10');", the number
        // and mark of that position.
        QVERIFY((error - 1)->endsWith(QStringLiteral(",%1,'M%1');").arg(bad)));
    }
    // The last file in each row of the table has no entry below zero, so the number and the mark
    // of its last position are both equal to its count.
    if (!jobs.last().positions.isEmpty())
        QVERIFY(trace.last().endsWith(QStringLiteral(",%1,'M%1');").arg(jobs.last().positions.size())));
}

void TestJobImport::headlessImport()
{
    // A database from before the cut record and the table of the job file:
    // they are made here, as at the station's start.
    for (const char *statement :
         {"DROP TRIGGER CUTS_BI", "DROP TABLE CUTS", "DROP GENERATOR GEN_CUTS_ID", "DROP TABLE JOB_SOURCE"})
        m_database->runStatement(QString::fromLatin1(statement));
    m_database->disconnect();
    const QString folder = makeFolder(QStringLiteral("headless"));
    writeFile(folder, QStringLiteral("240117.txt"), QByteArray("6000;3210\n1;A800;0;0;0;1\n2;A900;0;0;0;1\n"));
    writeFile(folder, QStringLiteral("240118.txt"), QByteArray("6000;3210\n1;A800;0;0;0;1\n"));

    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    // A file of the folder names the folder, as in the job dialog.
    QVERIFY2(runHeadlessImport(QDir(folder).filePath(QStringLiteral("240118.txt")), m_station->dir(), out, err) == 0,
             qPrintable(errors));
    QCOMPARE(output, QStringLiteral("1\t240117\t2\n2\t240118\t1\n"));
    QCOMPARE(errors, QString());
    // The file named is kept with the orders, as the job button keeps the
    // file chosen: the station shows this job and its pictures.
    connectDatabase();
    QCOMPARE(storedJobFilePath(*m_database), QDir(folder).filePath(QStringLiteral("240118.txt")));
    m_database->disconnect();

    writeFile(folder, QStringLiteral("240119.txt"), QByteArray("6000;3210\n1;A800;0;0;0\n"));
    output.clear();
    QCOMPARE(runHeadlessImport(folder, m_station->dir(), out, err), 1);
    QCOMPARE(output, QString());
    QVERIFY2(
        errors.startsWith(QStringLiteral("Файл задания 240119.txt, строка 2: в позиции полей через \";\": 5, нужно 6")),
        qPrintable(errors));

    connectDatabase();
    QCOMPARE(readOrderList(*m_database).size(), 2);
    QCOMPARE(storedJobFilePath(*m_database), QDir(folder).filePath(QStringLiteral("240118.txt")));

    // Stored without a label the database refused: listed, counted, and the
    // run does not pass.
    m_database->disconnect();
    const QString refused = makeFolder(QStringLiteral("refused"));
    writeFile(refused, QStringLiteral("240120.txt"),
              QByteArray("6000;3210\n1;A800;0;0;0;1#bad \x98;b;c;d;e;f;g;h;i;j;k;l\n"));
    output.clear();
    errors.clear();
    QCOMPARE(runHeadlessImport(refused, m_station->dir(), out, err), HeadlessImportLostLabels);
    QVERIFY2(output.endsWith(QStringLiteral("\t240120\t1\n")), qPrintable(output));
    // Named by its folder, the job is kept as its first job file.
    connectDatabase();
    QCOMPARE(storedJobFilePath(*m_database), QDir(refused).filePath(QStringLiteral("240120.txt")));
    m_database->disconnect();
    QVERIFY2(errors.startsWith(QStringLiteral("error--  INSERT INTO STICKERS")), qPrintable(errors));
    QVERIFY2(errors.endsWith(QStringLiteral("');\nЗадание загружено, но база данных не приняла этикеток: 1; "
                                            "их строки «error--» в журнале.\n")),
             qPrintable(errors));
}

// An order is named after its file, which someone else wrote: the list stays
// one tab-separated line per order, and nothing of the name reaches a
// terminal as a control sequence.
void TestJobImport::headlessListEscapesNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("listed");
    QTest::newRow("tab") << QStringLiteral("2401\t17") << QStringLiteral("2401\\t17");
    QTest::newRow("line break") << QStringLiteral("2401\n17") << QStringLiteral("2401\\n17");
    QTest::newRow("carriage return") << QStringLiteral("2401\r17") << QStringLiteral("2401\\r17");
    QTest::newRow("backslash") << QStringLiteral("2401\\t17") << QStringLiteral("2401\\\\t17");
    QTest::newRow("terminal escape") << QStringLiteral("\x1b[2J240117") << QStringLiteral("\\x1b[2J240117");
    QTest::newRow("plain Cyrillic") << QStringLiteral("Заказ 240117") << QStringLiteral("Заказ 240117");
}

void TestJobImport::headlessListEscapesNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, listed);
    m_database->disconnect();
    const QString folder = makeFolder(QStringLiteral("names"));
    writeFile(folder, fileName + QStringLiteral(".txt"), QByteArray("6000;3210\n1;A800;0;0;0;1\n"));

    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    QVERIFY2(runHeadlessImport(folder, m_station->dir(), out, err) == 0, qPrintable(errors));
    const QStringList fields = output.split(u'\t');
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields.at(1), listed);
    QCOMPARE(fields.at(2), QStringLiteral("1\n"));
}

void TestJobImport::filesGoInTheOrderOfAWindowsListing()
{
    const QString folder = makeFolder(QStringLiteral("order"));
    // Folded to upper case "_" comes after the letters; folded to lower case
    // it would come before them. The label that opens 12_1.txt belongs to the
    // position written last before that file.
    writeFile(folder, QStringLiteral("12_1.txt"), "sheet\n" + labelLine(1) + "1;A300;0;0;0;1\n");
    // Written neither in the expected order nor in plain byte order, in which "12_1" would come
    // between "12A" and "12b".
    writeFile(folder, QStringLiteral("12b.TXT"), QByteArray("sheet\n1;A200;0;0;0;1\n"));
    writeFile(folder, QStringLiteral("12A.txt"), QByteArray("sheet\n1;A100;0;0;0;1\n"));
    importJobFolder(*m_database, *m_trace, folder);
    QCOMPARE(rows(*m_database, ordersByIdSql),
             QStringList({QStringLiteral("12A"), QStringLiteral("12b"), QStringLiteral("12_1")}));
    // 12b is imported second, so its position has key 2, and the label opening 12_1.txt is linked
    // to it.
    QCOMPARE(rows(*m_database, labelsSql), QStringList{QStringLiteral("2|12b|1|label 1|b|c|d|k|l")});
}

void TestJobImport::namesWrittenInTheWindowsCodePage()
{
    const QString folder = makeFolder(QStringLiteral("names"));
    // A name in the Windows Cyrillic code page is no valid UTF-8 here.
    {
        // The file is made through the standard library from raw bytes, since Qt would encode the
        // name itself and write valid UTF-8.
        std::ofstream file(std::filesystem::path(QFile::encodeName(folder).toStdString()) /
                           cp1251(QStringLiteral("Приход.txt")).toStdString());
        file << "sheet\n1;A100;0;0;0;1\n";
        QVERIFY(file.good());
    }
    writeFile(folder, QStringLiteral("Заказ.txt"), QByteArray("sheet\n1;A200;0;0;0;1\n"));
    importJobFolder(*m_database, *m_trace, folder);
    // The name must come back as readable text, and the sorting must use that text: by letters "З"
    // comes before "П".
    QCOMPARE(rows(*m_database, ordersByIdSql), QStringList({QStringLiteral("Заказ"), QStringLiteral("Приход")}));
}

void TestJobImport::folderWithoutJobFilesKeepsTheStoredJob_data()
{
    QTest::addColumn<QStringList>("files");
    // With no files at all the import must fail too, rather than replace the stored job with
    // nothing.
    QTest::newRow("empty") << QStringList();
    QTest::newRow("pictures, other files and a folder")
        << QStringList({QStringLiteral("100001_01.png"), QStringLiteral("100001_02.PNG"), QStringLiteral("notes.pdf"),
                        QStringLiteral("old.txt/")});
}

void TestJobImport::folderWithoutJobFilesKeepsTheStoredJob()
{
    QFETCH(QStringList, files);
    const QList<StoredOrder> before = importPreviousJob();
    const QString folder = makeFolder(QStringLiteral("no-jobs"));
    for (const QString &name : files) {
        // A slash at the end of a name in the table asks for a folder; it is cut off before the
        // folder is made.
        if (name.endsWith(u'/'))
            QVERIFY(QDir(folder).mkdir(name.chopped(1)));
        else
            writeFile(folder, name, QByteArray("1;A1;2;3;4;5\n1;A1;2;3;4;5"));
    }
    try {
        importJobFolder(*m_database, *m_trace, folder);
        QFAIL("the import did not fail");
    } catch (const StationError &error) {
        // The message has to say what is missing and also where it was looked for, with the path
        // in the system's own form.
        QVERIFY2(error.message().contains(QStringLiteral("нет файлов заданий")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(folder)), qPrintable(error.message()));
    }
    QCOMPARE(orderListText(readOrderList(*m_database)), orderListText(before));
}

void TestJobImport::pipesAreNeverWaitedOn()
{
    const QString folder = makeFolder(QStringLiteral("pipe"));
    writeFile(folder, QStringLiteral("1.txt"), QByteArray("sheet\n1;A100;0;0;0;1\n"));
    const QString pipe = QDir(folder).filePath(QStringLiteral("pipe.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    PipeWatch importWatch(pipe);
    const QList<StoredOrder> orders = importJobFolder(*m_database, *m_trace, folder).orders;
    // The watch is stopped before its result is read, so the thread has finished and cannot change
    // it any more.
    QVERIFY2(!importWatch.stop(), "the import opened the pipe");
    // Key 1, name "1": the pipe gave no order and no error, although its name ends in .txt.
    QCOMPARE(orderListText(orders), QStringLiteral("1 1"));

    // Asked for it by name, the pipe is refused, not waited on.
    PipeWatch readWatch(pipe);
    QVERIFY_THROWS_EXCEPTION(StationError, readJobFile({QStringLiteral("pipe.txt"), systemPath(pipe)}));
}

void TestJobImport::storageFailureEndsTheImport()
{
    const QList<StoredOrder> before = importPreviousJob();
    const QStringList labelsBefore = rows(*m_database, labelsSql);
    // A separate process is going to use the database, so the connection of the test is closed
    // first.
    m_database->disconnect();
    // One position and thousands of labels: the file must grow for them.
    const QString folder = makeFolder(QStringLiteral("big"));
    QByteArray job("sheet\n1;A100;0;0;0;1\n");
    // The 3000 label lines belong to the one position, so the import passes the parse and fails
    // only while storing rows.
    for (int n = 1; n <= 3000; ++n)
        job += labelLine(n);
    writeFile(folder, QStringLiteral("200001.txt"), job);

    // The import runs with the database file unable to grow: its writes past
    // the present end fail like writes to a full disk.
    const rlim_t size = rlim_t(QFileInfo(m_station->databasePath()).size());
    QProcess import;
    import.setChildProcessModifier([size] {
        // By default this signal ends the process. Ignored, it turns a write past the limit into
        // an ordinary error, and the setting is kept when the program is started.
        std::signal(SIGXFSZ, SIG_IGN);
    // Both limits are the present size of the file, so the child cannot raise its own again. They
    // are set in the child alone; the test process stays free to write.
    const rlimit limit{size, size};
    ::setrlimit(RLIMIT_FSIZE, &limit);
});
import.start(builtExecutable(QStringLiteral("Varmet")),
             {QStringLiteral("--import"), folder, QStringLiteral("--dir"), m_station->dir()});
QVERIFY(import.waitForFinished(120000));
const QString errors = QString::fromUtf8(import.readAllStandardError());
// Orders are listed on standard output only after a stored import, so it must be empty here.
QCOMPARE(import.readAllStandardOutput(), QByteArray());
// Which row fails depends on how the database fills its file, so the checks leave a gap between
// the start of the message and the file name.
QVERIFY2(errors.startsWith(QStringLiteral("Задание не загружено: база данных не смогла записать строку ")),
         qPrintable(errors));
QVERIFY2(errors.contains(QStringLiteral(" файла 200001.txt. Сохранённое задание не изменено.\n")), qPrintable(errors));
QVERIFY2(errors.contains(QStringLiteral("\nI/O error")), qPrintable(errors));
QCOMPARE(import.exitCode(), 1);

connectDatabase();
// Read through a new connection, after the failed process has ended: the previous job is there
// with its old keys and links.
QCOMPARE(orderListText(readOrderList(*m_database)), orderListText(before));
QCOMPARE(rows(*m_database, labelsSql), labelsBefore);
}

// The files are counted as they are read and checked, then the positions as
// they are written; a progress handler that throws (the station going down)
// ends the import after the delete, and the previous job is still there.
void TestJobImport::progressCountsFilesThenPositions()
{
    const QList<StoredOrder> previous = importPreviousJob();
    const QString folder = makeFolder(QStringLiteral("progress"));
    writeFile(folder, QStringLiteral("240117.txt"), QByteArray("6000;3210\n1;A800;0;0;0;1\n2;A900;0;0;0;1\n"));
    writeFile(folder, QStringLiteral("240118.txt"), QByteArray("6000;3210\n1;A800;0;0;0;1\n"));

    using Stage = ImportProgress::Stage;
    QList<ImportProgress> seen;
    const auto record = [&seen](const ImportProgress &progress) { seen << progress; };
    QCOMPARE(importJobFolder(*m_database, *m_trace, folder, record).orders.size(), 2);
    const auto text = [](const ImportProgress &p) {
        return QStringLiteral("%1:%2/%3")
            .arg(p.stage == Stage::ReadingFiles ? QStringLiteral("R") : QStringLiteral("W"))
            .arg(p.done)
            .arg(p.total);
    };
    QStringList texts;
    for (const ImportProgress &progress : seen)
        texts << text(progress);
    // Only the ends of each stage are certain; what lies between depends on the clock.
    QVERIFY2(texts.size() >= 4, qPrintable(texts.join(u' ')));
    QCOMPARE(texts.first(), QStringLiteral("R:0/2"));
    QVERIFY2(texts.contains(QStringLiteral("R:2/2")) && texts.contains(QStringLiteral("W:0/3")),
             qPrintable(texts.join(u' ')));
    QCOMPARE(texts.last(), QStringLiteral("W:3/3"));

    importPreviousJob();
    const QList<StoredOrder> before = readOrderList(*m_database);
    const auto stopAtWriting = [](const ImportProgress &progress) {
        if (progress.stage == Stage::WritingPositions)
            throw StationError(QStringLiteral("closing"));
    };
    const QString jobFileBefore = storedJobFilePath(*m_database);
    QVERIFY_THROWS_EXCEPTION(StationError, importJobFolder(*m_database, *m_trace, folder, stopAtWriting,
                                                           QDir(folder).filePath(QStringLiteral("240118.txt"))));
    QCOMPARE(orderListText(readOrderList(*m_database)), orderListText(before));
    QCOMPARE(storedJobFilePath(*m_database), jobFileBefore);
    QCOMPARE(before.size(), previous.size());
}

QTEST_GUILESS_MAIN(TestJobImport)
#include "tst_job_import.moc"
