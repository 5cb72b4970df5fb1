#include "core/event_log.h"
#include "core/station_timer.h"
#include "database/cut_record.h"
#include "database/cut_record_writer.h"
#include "database/station_database.h"
#include "database/station_presence.h"
#include "database/station_presence_writer.h"
#include "labels/sticker_report.h"
#include "tests/labels/sticker_checks.h"
#include "tests/support/database_faults.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far beyond any wait of a station that works; only a station that waits
// with its user-interface thread ever reaches it.
constexpr auto LastResort = std::chrono::seconds(20);
constexpr int Patience = 30000;

const QDateTime CutTime = QDateTime(QDate(2024, 1, 17), QTime(7, 10, 5, 123));
const CutEntry Cut{CutTime, u"Станок 1"_qs, u"240117"_qs, 3, 1003.5, 10035, PositionOutcome::Cut, 4, QString()};

StationPresence presence(const QString &progress)
{
    return {u"Станок 1"_qs, u"/jobs/240117.txt"_qs, u"240117"_qs, 3, 1003.5, 2, 4, progress, u"answering"_qs, {}, {}};
}

// What the test lets go of, or else the last resort does.
class Release
{
public:
    // Waits for let(); false when the last resort came first.
    bool awaited()
    {
        std::unique_lock lock(m_mutex);
        return m_let.wait_for(lock, LastResort, [this] { return m_done; });
    }
    void let()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_let.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_let;
    bool m_done = false;
};

// Runs rescue on a thread of its own once the last resort is reached,
// unless the test released what held the writer before: the test then
// fails, instead of waiting for ever with a station that waits.
class LastResortGuard
{
public:
    explicit LastResortGuard(std::function<void()> rescue)
        : m_thread([this, rescue = std::move(rescue)] {
              if (m_release.awaited())
                  return;
              m_rescued = true;
              rescue();
          })
    {}
    ~LastResortGuard() { cancel(); }
    LastResortGuard(const LastResortGuard &) = delete;
    LastResortGuard &operator=(const LastResortGuard &) = delete;

    void cancel()
    {
        m_release.let();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool rescued() const { return m_rescued; }

private:
    Release m_release;
    std::atomic<bool> m_rescued = false;
    std::thread m_thread;
};

// Another connection, on a thread of its own, that changes a row and keeps
// its transaction open, so that a writer of the same row waits for it.
class RowLock
{
public:
    RowLock(const QString &databasePath, const QString &sql)
        : m_thread([this, databasePath, sql] {
              StationDatabase holder;
              try {
                  holder.connect(databasePath);
                  StationDatabase::Transaction open(holder);
                  holder.runStatement(sql);
                  m_holding = true;
                  m_rescued = !m_release.awaited();
              } catch (const StationError &error) {
                  const std::lock_guard lock(m_mutex);
                  m_failure = error.message();
              }
              m_holding = false;
          })
    {}
    ~RowLock() { release(); }
    RowLock(const RowLock &) = delete;
    RowLock &operator=(const RowLock &) = delete;

    bool holding() const { return m_holding; }
    bool rescued() const { return m_rescued; }
    QString failure() const
    {
        const std::lock_guard lock(m_mutex);
        return m_failure;
    }
    // Rolls the change back.
    void release()
    {
        m_release.let();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    Release m_release;
    mutable std::mutex m_mutex;
    QString m_failure;
    std::atomic<bool> m_holding = false;
    std::atomic<bool> m_rescued = false;
    std::thread m_thread;
};

// A FIFO in the file's place: whoever opens it waits for the other end, as
// a write or read on a disk that does not answer waits.
bool stallFile(const QString &path)
{
    QFile::remove(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// The other end of a stalled file, opened without waiting: -1 while nobody
// waits at this end's opposite (a writer end needs a reader there).
int openOtherEnd(const QString &path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK);
}

// What the rows of the other end said; the writer closes its end after it.
QByteArray drain(int fd)
{
    QByteArray bytes;
    char chunk[512];
    for (ssize_t got = 0; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, got);
    return bytes;
}

enum class Writer
{
    CutRecord,
    StationRow,
    EventLog,
    Sticker,
};

enum class Fault
{
    RowLocked,     // another transaction holds the row the writer changes
    CommitRefused, // the change is made, its commit refused, then taken again
    RolledBack,    // an import's transaction on the station's connection rolls back
    FileStalls,    // the file the writer opens does not answer
};

} // namespace

// Whatever the database, the disk or the printer do, the user-interface
// thread goes on: its timer ticks while a writer waits, every piece of work
// arrives once when the fault is gone, and no transaction is left open.
class UserThreadNeverWaitsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A log line written into a stalled file whose reader went: EPIPE,
        // a failed write like any other, not the end of the test.
        ::signal(SIGPIPE, SIG_IGN);
    }

    void writersWaitOffTheUserThread_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<Fault>("fault");
        QTest::newRow("cut record, insert waits for a row lock") << Writer::CutRecord << Fault::RowLocked;
        QTest::newRow("cut record, commit refused and taken later") << Writer::CutRecord << Fault::CommitRefused;
        QTest::newRow("cut record, booked during an import that rolls back") << Writer::CutRecord << Fault::RolledBack;
        QTest::newRow("station row, update waits for a row lock") << Writer::StationRow << Fault::RowLocked;
        QTest::newRow("station row, commit refused and taken later") << Writer::StationRow << Fault::CommitRefused;
        QTest::newRow("event log, the log file does not answer") << Writer::EventLog << Fault::FileStalls;
        QTest::newRow("sticker, the printer setting does not answer") << Writer::Sticker << Fault::FileStalls;
    }

    void writersWaitOffTheUserThread()
    {
        QFETCH(Writer, writer);
        QFETCH(Fault, fault);
        VirtualClock clock;
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        const QString printed = folder.path(u"printed"_qs);
        QVERIFY(QDir().mkpath(printed));
        const QString ini = u"[MAIN]\narm=Станок 1\nsmeschenie=0\nprinter="_qs + printed + u'\n';
        folder.writeIni(ini);
        StationDatabase database;
        database.connect(folder.databasePath());
        ensureCutRecordTables(database);
        writeStationPresence(database, presence(u"Порезано 2 из 4"_qs));
        const QString table = writer == Writer::CutRecord ? u"CUTS"_qs : u"STATIONS"_qs;
        if (fault == Fault::RowLocked) {
            for (const QString &statement :
                 {u"CREATE TABLE GATE (SHUT INTEGER)"_qs, u"INSERT INTO GATE VALUES (0)"_qs,
                  u"CREATE TRIGGER %1_WAITS FOR %1 ACTIVE BEFORE INSERT OR UPDATE POSITION 5 AS BEGIN "
                  u"UPDATE GATE SET SHUT = SHUT; END"_qs.arg(table)})
                database.runStatement(statement);
        } else if (fault == Fault::CommitRefused) {
            for (const QString &statement : commitGate(table))
                database.runStatement(statement);
        }

        // The writer of the row, and how its work is seen to have arrived.
        RecordingMessages messages;
        EventLog events;
        std::unique_ptr<CutRecordWriter> cuts;
        std::unique_ptr<StationPresenceWriter> stationRow;
        std::unique_ptr<StickerReport> stickers;
        std::unique_ptr<QSignalSpy> failed;
        std::function<void()> act;
        std::function<bool()> arrived;
        const QString logLine = u"Порезано: заказ 240117, позиция 3"_qs;
        QByteArray fromLog;
        int logEnd = -1;
        switch (writer) {
        case Writer::CutRecord:
            cuts = std::make_unique<CutRecordWriter>(database, folder.path(u"log/cut-journal.txt"_qs));
            failed = std::make_unique<QSignalSpy>(cuts.get(), &CutRecordWriter::writeFailed);
            act = [&] { cuts->book(Cut); };
            arrived = [&] {
                const QList<CutEntry> rows = readCutEntries(database, CutTime.addDays(-1), CutTime.addDays(1));
                return rows.size() == 1 && cuts->waitingCount() == 0;
            };
            break;
        case Writer::StationRow:
            stationRow =
                std::make_unique<StationPresenceWriter>(database, [] { return presence(u"Порезано 3 из 4"_qs); });
            failed = std::make_unique<QSignalSpy>(stationRow.get(), &StationPresenceWriter::writeFailed);
            act = [&] { stationRow->lookAgain(); };
            arrived = [&] {
                const QList<ReportedPresence> rows = readStationPresences(database);
                return rows.size() == 1 && rows.first().presence == presence(u"Порезано 3 из 4"_qs);
            };
            break;
        case Writer::EventLog:
            QCOMPARE(events.open(EventLog::folderIn(folder.dir())), QString());
            QVERIFY(stallFile(events.filePath()));
            act = [&] { events.write(logLine); };
            arrived = [&] {
                if (logEnd < 0)
                    return false;
                fromLog += drain(logEnd);
                return QString::fromUtf8(fromLog).contains(logLine);
            };
            break;
        case Writer::Sticker:
            database.runStatement(u"INSERT INTO STICKERS (COORDINATESID, POLE01, POLE02, POLE03) "
                                  u"VALUES (5, '1200', '800', '123456')"_qs);
            stickers = std::make_unique<StickerReport>(folder.dir(), database, DatabaseLogin(), messages);
            stickers->loadTemplate();
            failed = std::make_unique<QSignalSpy>(stickers.get(), &StickerReport::printFailed);
            QVERIFY(stallFile(folder.path(u"Korvel.INI"_qs)));
            act = [&] { stickers->printSticker(u"5"_qs); };
            arrived = [&] { return QDir(printed).entryList({u"*.pdf"_qs}, QDir::Files).size() == 1; };
            break;
        }
        QSignalSpy *failures = failed.get();

        // The fault, how it ends, and the last resort if the station waits with it.
        std::unique_ptr<RowLock> lock;
        std::optional<StationDatabase::Transaction> import;
        std::unique_ptr<LastResortGuard> guard;
        std::function<void()> release;
        switch (fault) {
        case Fault::RowLocked:
            lock = std::make_unique<RowLock>(folder.databasePath(), u"UPDATE GATE SET SHUT = SHUT"_qs);
            QTRY_VERIFY2_WITH_TIMEOUT(lock->holding(), qPrintable(lock->failure()), Patience);
            release = [&] { lock->release(); };
            break;
        case Fault::CommitRefused:
            guard = std::make_unique<LastResortGuard>([path = folder.databasePath()] {
                StationDatabase rescuer;
                rescuer.connect(path);
                rescuer.runStatement(u"delete from mon$attachments where mon$attachment_id <> current_connection "
                                     u"and mon$system_flag = 0"_qs);
            });
            release = [&] { database.runStatement(u"UPDATE GATE SET SHUT = 0"_qs); };
            break;
        case Fault::RolledBack:
            import.emplace(database);
            database.runStatement(u"DELETE FROM GRORDERS"_qs);
            release = [&] { import.reset(); };
            break;
        case Fault::FileStalls: {
            const QString stalled = writer == Writer::EventLog ? events.filePath() : folder.path(u"Korvel.INI"_qs);
            const int otherEnd = writer == Writer::EventLog ? O_RDONLY : O_WRONLY;
            guard = std::make_unique<LastResortGuard>([stalled, otherEnd, ini] {
                const int fd = openOtherEnd(stalled, otherEnd);
                if (fd >= 0 && otherEnd == O_WRONLY)
                    (void)!::write(fd, ini.toUtf8().constData(), size_t(ini.toUtf8().size()));
                if (fd >= 0)
                    ::close(fd);
            });
            release = [&, stalled, otherEnd] {
                if (otherEnd == O_RDONLY) {
                    logEnd = openOtherEnd(stalled, O_RDONLY);
                    return;
                }
                // The writer end opens once the print waits at the reader's.
                int fd = -1;
                QVERIFY(QTest::qWaitFor([&] { return (fd = openOtherEnd(stalled, O_WRONLY)) >= 0; }, Patience));
                const QByteArray bytes = ini.toUtf8();
                QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
                ::close(fd);
                // Later reads find a plain file again.
                QFile::remove(stalled);
                folder.writeIni(ini);
            };
            break;
        }
        }
        const auto rescued = [&] { return (lock && lock->rescued()) || (guard && guard->rescued()); };

        // The work handed over, and the station's timer ticking meanwhile.
        StationTimer poll(100, true);
        int ticks = 0;
        connect(&poll, &StationTimer::timeout, this, [&ticks] { ++ticks; });
        act();
        if (fault == Fault::CommitRefused)
            QTRY_VERIFY_WITH_TIMEOUT(!failures->isEmpty(), Patience);
        for (int i = 0; i < 10; ++i)
            clock.advance(100);
        QCOMPARE(ticks, 10);
        const char *const waited = "the user-interface thread waited until the last resort ended the fault";
        QVERIFY2(!rescued(), waited);
        // Inside the import's transaction the record is as it was when it began.
        if (fault != Fault::RolledBack)
            QVERIFY(!arrived());

        // The fault gone, the work arrives once, by itself or at the next try.
        try {
            release();
            if (fault == Fault::CommitRefused)
                clock.advance(writer == Writer::CutRecord ? CutRecordWriter::RetryEveryMs
                                                          : StationPresenceWriter::ReportEveryMs);
        } catch (const StationError &error) {
            // The last resort ended the station's own connection too.
            QVERIFY2(!rescued(), waited);
            QFAIL(qPrintable(error.message()));
        }
        QVERIFY2(!rescued(), waited);
        QTRY_VERIFY_WITH_TIMEOUT(rescued() || arrived(), Patience);
        QVERIFY2(!rescued(), "the work waited until the last resort ended the fault");
        if (guard)
            guard->cancel();
        if (fault != Fault::CommitRefused && failures)
            QCOMPARE(failures->size(), 0);
        StationDatabase checker;
        checker.connect(folder.databasePath());
        QCOMPARE(openTransactionsOfOthers(checker), 0);
        if (logEnd >= 0)
            ::close(logEnd);
    }
};

QTEST_MAIN(UserThreadNeverWaitsTest)
#include "tst_user_thread_never_waits.moc"
