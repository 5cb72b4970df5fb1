#include "app/main_window.h"
#include "app/named_control.h"
#include "controller/link_supervisor.h"
#include "core/failure_notice.h"
#include "database/cut_record.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "jobs/import_progress.h"
#include "sequencing_rig.h"
#include "tests/support/held_rows.h"
#include "tests/support/temp_station.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

constexpr int Files = 30;
constexpr int PositionsPerFile = 100;
constexpr int Positions = Files * PositionsPerFile;

// A job file whose name the database cannot store (outside its code page):
// the import is refused at its first line, the other files written before.
const QString RefusedFile = QStringLiteral("я日本.txt");

QString orderName(int file)
{
    return QString::number(500000 + file);
}

int target(int file, int num)
{
    return 200 + file * 7 + num;
}

// Files of PositionsPerFile positions with two labels each.
void writeJobFolder(const QString &folder)
{
    QStringEncoder cp1251("windows-1251");
    for (int file = 0; file < Files; ++file) {
        const QString name = orderName(file);
        QByteArray text = cp1251.encode(name + QStringLiteral(";6000;3210;1;4M1;ООО «Стекло»"));
        QVERIFY(!cp1251.hasError());
        for (int num = 1; num <= PositionsPerFile; ++num) {
            const QString label = QString::number(target(file, num)) + QStringLiteral(";640;") + name + u';' +
                                  QString::number(num) + QStringLiteral(";ООО «Стекло»;Заказ;4M1;17.01.2024;;;;");
            text += cp1251.encode(QStringLiteral("\r\n1;X") + QString::number(target(file, num)) +
                                  QStringLiteral(";640;1;0;") + QString::number(num) + u'#' + label + u'#' + label);
        }
        // The picture of the position the job button makes current.
        QImage picture(120, 40, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(QDir(folder).filePath(name + QStringLiteral("_01.png"))));
        QFile out(QDir(folder).filePath(name + QStringLiteral(".txt")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
}

QStringList orderNames(const QList<StoredOrder> &orders)
{
    QStringList names;
    for (const StoredOrder &order : orders)
        names << order.name;
    return names;
}

// Cuts stored in the record, as another connection sees them.
qsizetype storedCuts(StationDatabase &reader)
{
    const QDateTime now = QDateTime::currentDateTime();
    return readCutEntries(reader, now.addDays(-1), now.addDays(1)).size();
}

// The real main window over the workflow on the test's station database, the
// poll on the wall clock and answered with the machine's inputs; a previous
// job of its own (two positions, the first one current) already imported.
struct JobButtonRig
{
    JobButtonRig(const TempStation &folder, const QString &previousOrder, const QString &previousFolder)
    {
        database.connect(folder.databasePath());
        loadStationSettings(database, settings);
        settings.printStickers = false;
        rig = std::make_unique<SequencingRig>(folder.dir(), database, settings);
        supervisor =
            std::make_unique<LinkSupervisor>(rig->link, rig->channel, rig->reports, rig->pollTimer, rig->messages);
        notice = std::make_unique<FailureNotice>(rig->messages, rig->events);
        window =
            std::make_unique<MainWindow>(rig->workflow, rig->reports, *supervisor, *notice, rig->trace, rig->messages);
        window->buildControls();
        rig->link.onWrite = [this](const QString &text) {
            if (text == QStringLiteral("GET_ALL"))
                QMetaObject::invokeMethod(
                    &rig->link, [this] { rig->report(inputs); }, Qt::QueuedConnection);
        };
        rig->pollTimer.setInterval(20);
        rig->pollTimer.setEnabled(true);
        previousJobFile = writeJob(previousFolder, previousOrder, {1000, 1200});
        rig->dialogChoice = previousJobFile;
        button("jobButton").click();
        QVERIFY(importEnded(rig->workflow.jobs));
        QVERIFY(settleScheduler(rig->scheduler));
        QCOMPARE(rig->messages.errors, QStringList());
        QCOMPARE(rig->workflow.session.currentIndex(), 0);
    }

    template <typename Control = QToolButton> Control &control(const char *name) const
    {
        return namedControl<Control>(*window, QString::fromLatin1(name));
    }
    QToolButton &button(const char *name) const { return control(name); }

    bool controlsEnabled() const
    {
        return button("jobButton").isEnabled() && button("nextButton").isEnabled() &&
               control<QListWidget>("orderList").isEnabled() && control<QListWidget>("positionList").isEnabled();
    }

    qsizetype polls() const { return rig->link.texts().count(QStringLiteral("GET_ALL")); }

    // The saw cuts the piece lowered at the current position: the next poll
    // reports the saw out and the material gone.
    void cut()
    {
        rig->workflow.session.pieceLoweredAtCurrent();
        inputs = 4;
    }

    StationDatabase database;
    StationSettings settings;
    std::unique_ptr<SequencingRig> rig;
    std::unique_ptr<LinkSupervisor> supervisor;
    std::unique_ptr<FailureNotice> notice;
    std::unique_ptr<MainWindow> window;
    QString previousJobFile;
    int inputs = 0;
};

} // namespace

// The job button of the real main window with a job big enough to take a
// while. The import runs on a thread and a connection of its own: the poll,
// the cycle and the cut record go on meanwhile and stay out of its
// transaction, the job file goes in with the orders, and nothing of a
// position run starts before it has ended.
class JobButtonImportTest : public QObject
{
    Q_OBJECT

    TempStation m_station;
    QTemporaryDir m_jobs;
    QString m_whole;
    QString m_refused;
    int m_previousJobs = 0;

    std::unique_ptr<JobButtonRig> station()
    {
        const QString order = QStringLiteral("P%1").arg(++m_previousJobs);
        const QString folder = QDir(m_jobs.path()).filePath(order);
        QDir().mkpath(folder);
        return std::make_unique<JobButtonRig>(m_station, order, folder);
    }

    QString jobFolder(bool refused) const { return refused ? m_refused : m_whole; }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_station.isValid(), qPrintable(m_station.error()));
        m_whole = QDir(m_jobs.path()).filePath(QStringLiteral("whole"));
        m_refused = QDir(m_jobs.path()).filePath(QStringLiteral("refused"));
        QVERIFY(QDir().mkpath(m_whole) && QDir().mkpath(m_refused));
        writeJobFolder(m_whole);
        writeJobFolder(m_refused);
        QFile refused(QDir(m_refused).filePath(RefusedFile));
        QVERIFY(refused.open(QIODevice::WriteOnly));
        refused.write("6000;3210\r\n1;X900;640;1;0;1\r\n");
    }

    // The import held up by the database, as by a full disk or another
    // writer: rows it writes are held by another connection until the test
    // lets go. Meanwhile the station runs on, and no other connection sees
    // the import's work: what a station killed at that moment leaves.
    void lineRunsWhileTheImportWaitsOnTheDatabase_data()
    {
        QTest::addColumn<QString>("holding");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shownWhileHeld");
        const QString orders = QStringLiteral("update GRORDERS set NAME = NAME");
        const QString jobSource = QStringLiteral("update JOB_SOURCE set FILEPATH = FILEPATH");
        QTest::newRow("whole job, held at its first write")
            << orders << QStringLiteral("Delete from GRORDERS") << false
            << QStringLiteral("Чтение задания: файл %1 из %1").arg(Files);
        QTest::newRow("whole job, held at its job file with every order written")
            << jobSource << QStringLiteral("DELETE FROM JOB_SOURCE") << false
            << QStringLiteral("Загрузка задания: позиция %1 из %1").arg(Positions);
        QTest::newRow("refused job, held at its first write")
            << orders << QStringLiteral("Delete from GRORDERS") << true
            << QStringLiteral("Чтение задания: файл %1 из %1").arg(Files + 1);
    }

    void lineRunsWhileTheImportWaitsOnTheDatabase()
    {
        QFETCH(QString, holding);
        QFETCH(QString, waiting);
        QFETCH(bool, refused);
        QFETCH(QString, shownWhileHeld);
        const std::unique_ptr<JobButtonRig> s = station();
        StationDatabase reader;
        reader.connect(m_station.databasePath());
        const QStringList previousOrders = orderNames(readOrderList(reader));
        QCOMPARE(storedJobFilePath(reader), s->previousJobFile);
        const qsizetype cutsBefore = storedCuts(reader);
        const auto &progress = s->control<QProgressBar>("importProgress");
        RecordingMessages &messages = s->rig->messages;

        HeldRows held(m_station.databasePath(), holding);
        QVERIFY2(held.error().isEmpty(), qPrintable(held.error()));
        const QString chosen = QDir(jobFolder(refused)).filePath(orderName(3) + QStringLiteral(".txt"));
        s->rig->dialogChoice = chosen;
        s->rig->link.clear();
        s->button("jobButton").click();
        QTRY_VERIFY_WITH_TIMEOUT(statementRunning(reader, waiting), 30000);

        // Another connection sees the previous job whole, its job file with it.
        QCOMPARE(orderNames(readOrderList(reader)), previousOrders);
        QCOMPARE(storedJobFilePath(reader), s->previousJobFile);
        // The screen shows how far the import has got and holds the controls
        // that would start a position run or a second import.
        QTRY_COMPARE_WITH_TIMEOUT(progress.text(), shownWhileHeld, 10000);
        QVERIFY(progress.isVisibleTo(s->window.get()));
        QVERIFY(!s->controlsEnabled());
        // The poll goes on, and the saw's cut is booked and stored at once.
        const qsizetype polls = s->polls();
        s->cut();
        QTRY_VERIFY_WITH_TIMEOUT(s->polls() >= polls + 3, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(storedCuts(reader), cutsBefore + 1, 10000);
        // The operator's job button and Next, and the job button from code:
        // nothing happens, and the machine's advance after the cut waits.
        s->button("jobButton").click();
        s->button("nextButton").click();
        s->rig->handle([&s] { s->rig->workflow.jobs.chooseJobFolder(); });
        QCOMPARE(s->rig->dialogFolders.size(), 2);
        QVERIFY(statementRunning(reader, waiting));
        QStringList sent = s->rig->link.texts();
        sent.removeAll(QStringLiteral("GET_ALL"));
        QCOMPARE(sent, QStringList());

        held.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(!s->rig->workflow.jobs.importRunning(), 60000);
        // The first order's position run, or the advance that waited, plays out.
        QVERIFY(settleScheduler(s->rig->scheduler));
        QVERIFY(!progress.isVisibleTo(s->window.get()));
        QVERIFY(s->controlsEnabled());
        QCOMPARE(storedCuts(reader), cutsBefore + 1);
        const auto &orderList = s->control<QListWidget>("orderList");
        if (refused) {
            QCOMPARE(messages.errors.size(), 1);
            QVERIFY2(messages.errors.first().startsWith(QStringLiteral("Файл задания %1, строка 1: база данных не "
                                                                       "приняла её значения")
                                                            .arg(RefusedFile)),
                     qPrintable(messages.errors.first()));
            QCOMPARE(orderNames(readOrderList(reader)), previousOrders);
            QCOMPARE(storedJobFilePath(reader), s->previousJobFile);
            QCOMPARE(orderList.count(), 1);
            // The advance that waited moves on from the position it came for.
            QTRY_COMPARE_WITH_TIMEOUT(s->rig->workflow.session.currentIndex(), 1, 10000);
            return;
        }
        QCOMPARE(messages.errors, QStringList());
        QCOMPARE(storedJobFilePath(reader), chosen);
        QCOMPARE(readOrderList(reader).size(), Files);
        QCOMPARE(orderList.count(), Files);
        QVERIFY(orderList.item(0)->text().startsWith(orderName(0)));
        QCOMPARE(s->control<QListWidget>("positionList").count(), PositionsPerFile);
        QCOMPARE(s->rig->workflow.session.currentPosition()->num, 1);
        QCOMPARE(s->control<QLabel>("targetLength").text(), QString::number(target(0, 1)));
        // The advance came for a position of the previous job: it adds nothing.
        QCoreApplication::processEvents();
        QCOMPARE(s->rig->workflow.session.currentIndex(), 0);
    }

    // The saw's cut or the job button at the moment the screen shows the
    // import reading its files or writing its positions; the import is then
    // refused. The cut is stored all the same, and the job button asks
    // nothing while an import runs.
    void eventDuringTheImport_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("shown");
        const QString reading = QStringLiteral("Чтение задания");
        const QString writing = QStringLiteral("Загрузка задания");
        QTest::newRow("a cut while the files are read") << true << reading;
        QTest::newRow("a cut while the positions are written") << true << writing;
        QTest::newRow("the job button while the files are read") << false << reading;
        QTest::newRow("the job button while the positions are written") << false << writing;
    }

    void eventDuringTheImport()
    {
        QFETCH(bool, cut);
        QFETCH(QString, shown);
        const std::unique_ptr<JobButtonRig> s = station();
        StationDatabase reader;
        reader.connect(m_station.databasePath());
        const qsizetype cutsBefore = storedCuts(reader);
        const QStringList previousOrders = orderNames(readOrderList(reader));
        JobSelection &jobs = s->rig->workflow.jobs;
        bool acted = false;
        QObject::connect(&jobs, &JobSelection::importProgressed, &jobs, [&](const QString &text) {
            if (acted || !text.startsWith(shown))
                return;
            acted = true;
            if (cut)
                s->cut();
            else
                s->rig->handle([&jobs] { jobs.chooseJobFolder(); });
        });
        s->rig->dialogChoice = QDir(m_refused).filePath(orderName(3) + QStringLiteral(".txt"));
        s->button("jobButton").click();
        QTRY_COMPARE_WITH_TIMEOUT(s->rig->messages.errors.size(), 1, 60000);
        QVERIFY(acted);
        QVERIFY2(
            s->rig->messages.errors.first().startsWith(QStringLiteral("Файл задания %1, строка 1").arg(RefusedFile)),
            qPrintable(s->rig->messages.errors.first()));
        // What waited for the import runs now.
        QCoreApplication::processEvents();
        QCOMPARE(orderNames(readOrderList(reader)), previousOrders);
        QCOMPARE(storedJobFilePath(reader), s->previousJobFile);
        if (cut) {
            QTRY_COMPARE_WITH_TIMEOUT(storedCuts(reader), cutsBefore + 1, 10000);
            QCOMPARE(s->rig->writer.waitingCount(), 0);
        } else {
            QCOMPARE(s->rig->dialogFolders.size(), 2);
            QCOMPARE(s->rig->messages.errors.size(), 1);
        }
    }

    // The station closed while its import waits on the database: the import
    // is stopped and waited for, nothing crashes, and the stored job and its
    // job file still belong together.
    void closingWhileTheImportRuns()
    {
        std::unique_ptr<JobButtonRig> s = station();
        StationDatabase reader;
        reader.connect(m_station.databasePath());
        const QStringList previousOrders = orderNames(readOrderList(reader));
        const QString chosen = QDir(m_whole).filePath(orderName(3) + QStringLiteral(".txt"));
        {
            HeldRows held(m_station.databasePath(), QStringLiteral("update GRORDERS set NAME = NAME"), 500);
            QVERIFY2(held.error().isEmpty(), qPrintable(held.error()));
            s->rig->dialogChoice = chosen;
            s->button("jobButton").click();
            QVERIFY(s->rig->workflow.jobs.importRunning());
            s.reset();
        }
        const QStringList orders = orderNames(readOrderList(reader));
        const QString jobFile = storedJobFilePath(reader);
        QVERIFY2((orders == previousOrders && jobFile != chosen) || (orders.size() == Files && jobFile == chosen),
                 qPrintable(orders.join(u' ') + QStringLiteral(" with ") + jobFile));
    }

    void progressTexts()
    {
        using Stage = ImportProgress::Stage;
        QCOMPARE(JobSelection::progressText({Stage::ReadingFiles, 2, 30}),
                 QStringLiteral("Чтение задания: файл 2 из 30"));
        QCOMPARE(JobSelection::progressText({Stage::WritingPositions, 1500, 3000}),
                 QStringLiteral("Загрузка задания: позиция 1500 из 3000"));
    }
};

QTEST_MAIN(JobButtonImportTest)
#include "tst_job_button_import.moc"
