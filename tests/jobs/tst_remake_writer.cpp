#include "core/event_log.h"
#include "core/failure_notice.h"
#include "core/piece_code.h"
#include "core/start_folder.h"
#include "core/trace_log.h"
#include "database/broken_pieces.h"
#include "database/station_database.h"
#include "jobs/job_file.h"
#include "jobs/job_import.h"
#include "jobs/remake_files.h"
#include "jobs/remake_lines.h"
#include "jobs/remake_writer.h"
#include "tests/labels/small_disk.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"
#include "workflow/order_fingerprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QDate day(2027, 1, 4);

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// An order as the station knows it once imported: its id, its job file as
// parsed, and its content digest as the order list computes it.
struct ImportedOrder
{
    int id = 0;
    QString name;
    QString source;
};

// A start folder made by the init command, with its database open and the
// failure notice the station shows.
struct Bench
{
    TempStation folder;
    StationDatabase database;
    TraceLog trace;
    EventLog events;
    RecordingMessages messages;
    FailureNotice notice{messages, events};
    StartFolder start{folder.dir()};
    QString station;

    Bench()
    {
        if (!folder.isValid())
            qFatal("%s", qPrintable(folder.error()));
        database.connect(folder.databasePath());
        station = start.stationName();
    }

    QString remakes() const { return remakeFolder(start); }

    // The job folder imported as the job button imports it; its orders.
    QList<ImportedOrder> importJob(const QString &jobFolder)
    {
        QList<ImportedOrder> orders;
        for (const StoredOrder &stored : importJobFolder(database, trace, jobFolder).orders) {
            const QList<QSqlRecord> rows = database.openQuery(
                u"select COORDINATESID,AXIS,K0,K1,K2,K3,K4,K5,NUM, g.RCOMMENT from coordinates c, grorders g "
                u"where c.grordersid = ? and c.grordersid = g.grordersid order by 9"_s,
                {stored.id});
            const QString comment = rows.isEmpty() ? QString() : rows.first().value(9).toString();
            orders << ImportedOrder{stored.id, stored.name, orderFingerprint(stored.name, comment, rows)};
        }
        return orders;
    }

    // What the import stored for one order: per position its numbers and
    // mark, then its label rows.
    QList<QStringList> stored(int orderId)
    {
        QList<QStringList> stored;
        const QList<QSqlRecord> positions =
            database.openQuery(u"select COORDINATESID, AXIS, K0, K1, K2, K3, K4, K5, POZ_STIKER, NUM from COORDINATES "
                               u"where GRORDERSID = ? order by NUM"_s,
                               {orderId});
        for (const QSqlRecord &p : positions) {
            QStringList k;
            for (int column = 2; column <= 7; ++column)
                k << QString::number(p.value(column).toDouble(), 'g', 15);
            QStringList lines{
                u"axis %1 k %2 mark %3"_s.arg(p.value(1).toString(), k.join(u' '), p.value(8).toString())};
            for (const QSqlRecord &l :
                 database.openQuery(u"select POLE01, POLE02, POLE03, POLE04, POLE05, POLE06, POLE07, POLE08, "
                                    u"POLE09, POLE10, POLE11, POLE12 from STICKERS where COORDINATESID = ? "
                                    u"order by STICKERSID"_s,
                                    {p.value(0)})) {
                QStringList fields;
                for (int i = 0; i < 12; ++i)
                    fields << l.value(i).toString();
                lines << fields.join(u'|');
            }
            stored << lines;
        }
        return stored;
    }

    // Books one piece of a parsed job file as the breakage does: position
    // num (from 1), copy-th label row of it.
    BrokenPiece book(const JobFile &job, const ImportedOrder &order, int num, int copy, const QDateTime &at)
    {
        QList<JobLabel> rows;
        for (const JobLabel &label : job.labels) {
            if (label.positionIndex == num - 1)
                rows << label;
        }
        const JobPosition &position = job.positions.at(num - 1);
        BrokenPiece piece;
        piece.markedAt = at;
        piece.markedBy = station;
        piece.pieceCode = pieceCode({station, order.source, num, copy});
        piece.station = station;
        piece.orderName = order.name;
        piece.orderSource = order.source;
        piece.positionNum = num;
        piece.copy = copy;
        piece.targetMm = position.k[1];
        piece.reason = u"Трещина"_s;
        piece.orderLine = job.comment.value_or(QString());
        piece.pieceLines = {remakeLine(position, rows.at(copy - 1))};
        if (!writeBrokenPiece(database, piece))
            qFatal("piece booked twice");
        return piece;
    }

    int awaiting() { return int(brokenPiecesAwaitingRemake(database, station).size()); }
    QStringList remakeFiles() const { return QDir(remakes()).entryList(QDir::Files, QDir::Name); }
};

// One try of the writer, from start() to its end; whether it wrote.
bool tryWriting(RemakeWriter &writer, const std::function<void()> &start)
{
    QSignalSpy written(&writer, &RemakeWriter::written);
    QSignalSpy failed(&writer, &RemakeWriter::writeFailed);
    start();
    if (!QTest::qWaitFor([&] { return written.size() + failed.size() > 0; }, 30000))
        qFatal("the remake writer did not end its try");
    return !written.isEmpty();
}

JobFile parsedFile(const QString &path)
{
    return parseJobFile(QFileInfo(path).fileName(), fileBytes(path));
}

QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

} // namespace

class TestRemakeWriter : public QObject
{
    Q_OBJECT
    VirtualClock m_clock;

private slots:
    void roundTrip_data();
    void roundTrip();
    void oneFilePerOrderAndDay();
    void folderThatCannotTakeIt_data();
    void folderThatCannotTakeIt();
};

void TestRemakeWriter::roundTrip_data()
{
    QTest::addColumn<QByteArray>("job");
    QTest::addColumn<QList<QPoint>>("pieces"); // position, copy

    const QByteArray sample = fileBytes(QDir(sampleJobFolder()).filePath(u"240117.txt"_s));
    QTest::newRow("sample job: first piece, a second label row, marks")
        << sample << QList<QPoint>{{1, 1}, {3, 2}, {5, 1}};
    // Awkward values as the optimiser writes them: decimals, a quote the
    // import shows as "*", a star, a 32-character field, empty fields, and a
    // "#" inside a field, which the import reads as that field and a second
    // label row after it.
    QTest::newRow("awkward fields") << cp1251(u"777;6000;3210;1;4M1;Заказчик 'Луч'\r\n"
                                              u"2;Y1234.5;612.25;0;-1;7.5*B9#12'5;*;а#б;c;d;e;f;g;h;i;j;k;l;m\r\n"
                                              u"1;X99.9;50;0;0;0#Стеклопакет 4М1-16-4М1 ГОСТ 2490;;;;;;;;;;;\r\n"_s)
                                    << QList<QPoint>{{1, 1}, {1, 2}, {2, 1}};
}

// Broken pieces of a real imported job go out as a remake file, which the
// station's own import reads back as the same pieces under a new order:
// other piece codes, each leading back to the piece it remakes.
void TestRemakeWriter::roundTrip()
{
    QFETCH(QByteArray, job);
    QFETCH(QList<QPoint>, pieces);

    Bench bench;
    const QString jobFolder = bench.folder.path(u"job"_s);
    const QString jobPath = QDir(jobFolder).filePath(u"%1.txt"_s.arg(QString::fromLatin1(job.left(job.indexOf(';')))));
    writeFile(jobPath, job);
    const JobFile parsed = parsedFile(jobPath);
    const ImportedOrder original = bench.importJob(jobFolder).first();
    const QList<QStringList> originalRows = bench.stored(original.id);

    QList<BrokenPiece> booked;
    for (const QPoint &p : pieces)
        booked << bench.book(parsed, original, p.x(), p.y(), QDateTime(day, QTime(8, 0).addSecs(int(booked.size()))));
    QVERIFY(!QFileInfo::exists(bench.remakes()));

    RemakeWriter writer(bench.database, bench.start, bench.notice);
    QVERIFY(tryWriting(writer, [&] { writer.writeAwaiting(); }));
    const QString name = remakeOrderName(original.name, day);
    QCOMPARE(bench.remakeFiles(), QStringList{name + u".txt"_s});
    QCOMPARE(QFileInfo(bench.remakes()).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                           QFileDevice::WriteUser | QFileDevice::ExeUser);
    QCOMPARE(bench.awaiting(), 0);

    const QList<ImportedOrder> back = bench.importJob(bench.remakes());
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first().name, name);
    QVERIFY(back.first().source != original.source);
    QCOMPARE(parsedFile(QDir(bench.remakes()).filePath(name + u".txt"_s)).comment, parsed.comment);

    // Each remade piece is its position with the one label row it was, as
    // the original import stored them ("#" the format cannot carry aside).
    QList<QStringList> expected;
    for (const BrokenPiece &piece : booked) {
        const QStringList &rows = originalRows.at(piece.positionNum - 1);
        expected << QStringList{rows.first(), QString(rows.at(piece.copy)).replace(u'#', u'№')};
    }
    QCOMPARE(bench.stored(back.first().id), expected);

    for (int position = 1; position <= booked.size(); ++position) {
        const BrokenPiece &piece = booked.at(position - 1);
        QVERIFY(pieceCode({bench.station, back.first().source, position, 1}) != piece.pieceCode);
        const std::optional<BrokenPiece> remadeFrom = brokenPieceRemadeAs(bench.database, name, position);
        QVERIFY(remadeFrom);
        QCOMPARE(remadeFrom->pieceCode, piece.pieceCode);
    }
    QCOMPARE(bench.messages.total(), 0);
}

// Later breakages of the day rewrite their order's file, the earlier pieces
// keeping their positions; another day, another job file with the same
// order name, and another station's remake of that name each keep apart.
void TestRemakeWriter::oneFilePerOrderAndDay()
{
    Bench bench;
    const JobFile job = parsedFile(QDir(sampleJobFolder()).filePath(u"240117.txt"_s));
    const ImportedOrder order = bench.importJob(sampleJobFolder()).first();
    QCOMPARE(order.name, u"240117"_s);
    RemakeWriter writer(bench.database, bench.start, bench.notice);
    const auto write = [&] { QVERIFY(tryWriting(writer, [&] { writer.writeAwaiting(); })); };
    const QString today = u"240117-R270104"_s;

    const BrokenPiece first = bench.book(job, order, 2, 1, QDateTime(day, QTime(8, 0)));
    write();
    const BrokenPiece second = bench.book(job, order, 1, 1, QDateTime(day, QTime(9, 0)));
    write();
    QCOMPARE(bench.remakeFiles(), QStringList{today + u".txt"_s});
    QCOMPARE(parsedFile(QDir(bench.remakes()).filePath(today + u".txt"_s)).positions.size(), 2);
    QCOMPARE(brokenPieceRemadeAs(bench.database, today, 1)->pieceCode, first.pieceCode);
    QCOMPARE(brokenPieceRemadeAs(bench.database, today, 2)->pieceCode, second.pieceCode);

    bench.book(job, order, 4, 1, QDateTime(day.addDays(1), QTime(7, 0)));
    // Another station of the plant sent a remake of another 240117 today.
    BrokenPiece elsewhere = first;
    elsewhere.markedBy = u"Станок 2"_s;
    elsewhere.pieceCode = u"V1-ELSEWHERE-1"_s;
    elsewhere.orderSource = u"f00d"_s;
    elsewhere.remakeOrder = today + u"-2"_s;
    elsewhere.remakePosition = 1;
    QVERIFY(writeBrokenPiece(bench.database, elsewhere));
    // A later job file of the same order name, with other content.
    ImportedOrder later = order;
    later.source = u"beef"_s;
    const BrokenPiece fromLater = bench.book(job, later, 3, 1, QDateTime(day, QTime(10, 0)));
    write();

    QCOMPARE(bench.remakeFiles(), (QStringList{today + u"-3.txt"_s, today + u".txt"_s, u"240117-R270105.txt"_s}));
    QCOMPARE(brokenPieceRemadeAs(bench.database, today + u"-3"_s, 1)->pieceCode, fromLater.pieceCode);
    QCOMPARE(parsedFile(QDir(bench.remakes()).filePath(today + u".txt"_s)).positions.size(), 2);
    QCOMPARE(bench.awaiting(), 0);
}

namespace {

enum class Fault
{
    OthersMayWrite,
    SomeoneElses,
    ALink,
    ReadOnly,
    Full,
};

// A remake folder that cannot take the file, and the installer's repair.
class FaultyFolder
{
public:
    FaultyFolder(Fault fault, const QString &folder) : m_fault(fault), m_folder(folder)
    {
        const bool root = ::geteuid() == 0;
        switch (fault) {
        case Fault::OthersMayWrite:
            QDir().mkpath(folder);
            ::chmod(QFile::encodeName(folder).constData(), 0777);
            break;
        case Fault::SomeoneElses:
            if (!root)
                m_skip = u"giving a folder to another user needs root"_s;
            QDir().mkpath(folder);
            if (root && ::chown(QFile::encodeName(folder).constData(), 65534, 65534) != 0)
                m_skip = u"chown failed"_s;
            break;
        case Fault::ALink:
            QDir().mkpath(folder + u"-real"_s);
            QFile::link(folder + u"-real"_s, folder);
            break;
        case Fault::ReadOnly:
        case Fault::Full:
            if (!root) {
                // Root writes into a folder whatever its mode: it gets a
                // read-only file system instead.
                if (fault == Fault::Full)
                    m_skip = u"a full disk needs root to mount a small tmpfs"_s;
                QDir().mkpath(folder);
                ::chmod(QFile::encodeName(folder).constData(), 0500);
                break;
            }
            m_disk = std::make_unique<SmallDisk>(folder, 64 * 1024);
            if (!m_disk->problem().isEmpty()) {
                m_skip = m_disk->problem();
                break;
            }
            ::chmod(QFile::encodeName(folder).constData(), 0700);
            if (fault == Fault::ReadOnly)
                remount(u"remount,ro"_s);
            else if (!m_disk->fillLeaving(0))
                m_skip = u"the small disk could not be filled"_s;
            break;
        }
    }

    QString skip() const { return m_skip; }

    void repair()
    {
        const QByteArray path = QFile::encodeName(m_folder);
        switch (m_fault) {
        case Fault::OthersMayWrite:
            ::chmod(path.constData(), 0700);
            break;
        case Fault::SomeoneElses:
            if (::chown(path.constData(), ::geteuid(), ::getegid()) != 0)
                qFatal("chown back failed");
            break;
        case Fault::ALink:
            QFile::remove(m_folder);
            break;
        case Fault::ReadOnly:
            if (m_disk)
                remount(u"remount,rw"_s);
            else
                ::chmod(path.constData(), 0700);
            break;
        case Fault::Full:
            QFile::remove(QDir(m_folder).filePath(u"filler"_s));
            break;
        }
    }

private:
    void remount(const QString &options)
    {
        if (QProcess::execute(u"mount"_s, {u"-o"_s, options, m_folder}) != 0)
            m_skip = u"mount -o %1 failed"_s.arg(options);
    }

    Fault m_fault;
    QString m_folder;
    QString m_skip;
    std::unique_ptr<SmallDisk> m_disk;
};

} // namespace

void TestRemakeWriter::folderThatCannotTakeIt_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("told");

    QTest::newRow("open to others") << Fault::OthersMayWrite << u"открыта другим пользователям"_s;
    QTest::newRow("someone else's") << Fault::SomeoneElses << u"принадлежит другому пользователю"_s;
    QTest::newRow("a link") << Fault::ALink << u"ссылка, а не папка"_s;
    QTest::newRow("read-only") << Fault::ReadOnly << u"240117-R270104.txt"_s;
    QTest::newRow("full") << Fault::Full << u"240117-R270104.txt"_s;
}

// One notice that counts the failed tries, the pieces waiting meanwhile, and
// the file written by the first try after the folder is repaired.
void TestRemakeWriter::folderThatCannotTakeIt()
{
    QFETCH(Fault, fault);
    QFETCH(QString, told);

    Bench bench;
    const JobFile job = parsedFile(QDir(sampleJobFolder()).filePath(u"240117.txt"_s));
    const ImportedOrder order = bench.importJob(sampleJobFolder()).first();
    bench.book(job, order, 1, 1, QDateTime(day, QTime(8, 0)));
    FaultyFolder folder(fault, bench.remakes());
    if (!folder.skip().isEmpty())
        QSKIP(qPrintable(folder.skip()));

    RemakeWriter writer(bench.database, bench.start, bench.notice);
    QVERIFY(!tryWriting(writer, [&] { writer.writeAwaiting(); }));
    QVERIFY(!tryWriting(writer, [&] { m_clock.advance(RemakeWriter::RetryEveryMs); }));
    QTRY_COMPARE(bench.messages.errors.size(), 1);
    QVERIFY2(bench.messages.errors.first().contains(told), qPrintable(bench.messages.errors.first()));
    QVERIFY2(bench.notice.text().startsWith(RemakeWriter::failureKind() + u" (2): "_s),
             qPrintable(bench.notice.text()));
    QCOMPARE(bench.awaiting(), 1);
    QVERIFY(!QFileInfo::exists(QDir(bench.remakes()).filePath(u"240117-R270104.txt"_s)));

    folder.repair();
    QVERIFY(tryWriting(writer, [&] { m_clock.advance(RemakeWriter::RetryEveryMs); }));
    QCOMPARE(bench.awaiting(), 0);
    QCOMPARE(parsedFile(QDir(bench.remakes()).filePath(u"240117-R270104.txt"_s)).positions.size(), 1);
    QCOMPARE(bench.notice.text(), QString());
    QCOMPARE(bench.messages.errors.size(), 1);
}

QTEST_GUILESS_MAIN(TestRemakeWriter)
#include "tst_remake_writer.moc"
