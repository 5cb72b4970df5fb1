#include "app/main_window.h"
#include "app/named_control.h"
#include "controller/link_supervisor.h"
#include "core/failure_notice.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "jobs/import_progress.h"
#include "sequencing_rig.h"
#include "tests/support/temp_station.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int Files = 30;
constexpr int PositionsPerFile = 100;
constexpr int Positions = Files * PositionsPerFile;

QString orderName(int file)
{
    return QString::number(500000 + file);
}

int target(int file, int num)
{
    return 200 + file * 7 + num;
}

// Files of PositionsPerFile positions with two labels each; with
// refusedLastPosition, the very last position carries an axis letter outside
// the code page, which the database refuses at the end of the writing.
void writeJobFolder(const QString &folder, int files, bool refusedLastPosition)
{
    QStringEncoder cp1251("windows-1251");
    for (int file = 0; file < files; ++file) {
        const QString name = orderName(file);
        QByteArray text = cp1251.encode(name + QStringLiteral(";6000;3210;1;4M1;ООО «Стекло»"));
        QVERIFY(!cp1251.hasError());
        for (int num = 1; num <= PositionsPerFile; ++num) {
            const QString label = QString::number(target(file, num)) + QStringLiteral(";640;") + name + u';' +
                                  QString::number(num) + QStringLiteral(";ООО «Стекло»;Заказ;4M1;17.01.2024;;;;");
            const bool refused = refusedLastPosition && file == files - 1 && num == PositionsPerFile;
            QByteArray line =
                cp1251.encode(QStringLiteral("\r\n1;X") + QString::number(target(file, num)) +
                              QStringLiteral(";640;1;0;") + QString::number(num) + u'#' + label + u'#' + label);
            if (refused)
                line[4] = '\x98'; // the axis letter
            text += line;
        }
        // The pictures of the position the job button makes current and of
        // the next one, where a cut moves the station on.
        QImage picture(120, 40, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (const char *suffix : {"_01.png", "_02.png"})
            QVERIFY(picture.save(QDir(folder).filePath(name + QLatin1String(suffix))));
        QFile out(QDir(folder).filePath(name + QStringLiteral(".txt")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
}

// What the window looked like when a status poll went out.
struct PollSeen
{
    int positionsWritten = 0;
    bool progressShown = false;
    QString progressText;
    bool controlsEnabled = true;
};

} // namespace

// The job button of the real main window over the workflow: a job big enough
// that its import takes a while, imported while the poll timer polls the
// controller. On the wall clock: the poll runs in the import's own pauses.
class JobButtonImportTest : public QObject
{
    Q_OBJECT

    TempStation m_station;
    QTemporaryDir m_small;
    QTemporaryDir m_big;
    QTemporaryDir m_refused;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_station.isValid(), qPrintable(m_station.error()));
        writeJobFolder(m_small.path(), 1, false);
        writeJobFolder(m_big.path(), Files, false);
        writeJobFolder(m_refused.path(), Files, true);
    }

    void pollAndScreenRunDuringTheImport_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("whole job") << false;
        QTest::newRow("the database refuses the last position") << true;
    }

    void pollAndScreenRunDuringTheImport()
    {
        QFETCH(bool, refused);
        StationDatabase database;
        database.connect(m_station.databasePath(), QStringLiteral("plumbfox7"));
        StationSettings settings;
        loadStationSettings(database, settings);
        SequencingRig rig(m_station.dir(), database, settings);
        rig.pollTimer.setInterval(20);
        rig.pollTimer.setEnabled(true);
        LinkSupervisor supervisor(rig.link, rig.channel, rig.reports, rig.pollTimer, rig.messages);
        FailureNotice notice(rig.messages, rig.events);
        MainWindow window(rig.workflow, rig.reports, supervisor, notice, rig.trace, rig.messages);
        window.buildControls();
        auto &jobButton = namedControl<QToolButton>(window, QStringLiteral("jobButton"));
        auto &nextButton = namedControl<QToolButton>(window, QStringLiteral("nextButton"));
        auto &orderList = namedControl<QListWidget>(window, QStringLiteral("orderList"));
        auto &positionList = namedControl<QListWidget>(window, QStringLiteral("positionList"));
        auto &progress = namedControl<QProgressBar>(window, QStringLiteral("importProgress"));
        const RecordingMessages &messages = rig.messages;

        // A job already loaded, its first position sent.
        rig.dialogChoice = QDir(m_small.path()).filePath(orderName(0) + QStringLiteral(".txt"));
        jobButton.click();
        QVERIFY(settleScheduler(rig.scheduler));
        QCOMPARE(messages.errors, QStringList());
        QCOMPARE(orderList.count(), 1);
        rig.link.clear();

        int positionsWritten = 0;
        QObject::connect(&rig.trace, &TraceLog::lineAppended, [&](const QString &line) {
            if (line.startsWith(QStringLiteral("INSERT INTO COORDINATES")))
                ++positionsWritten;
        });
        const auto controlsEnabled = [&] {
            return jobButton.isEnabled() && nextButton.isEnabled() && orderList.isEnabled() && positionList.isEnabled();
        };
        QList<PollSeen> polls;
        QStringList sentMidImport;
        bool operatorTried = false;
        rig.link.onWrite = [&](const QString &text) {
            const bool midImport = positionsWritten > 0 && positionsWritten < Positions;
            if (midImport && text != QStringLiteral("GET_ALL"))
                sentMidImport << text;
            if (text != QStringLiteral("GET_ALL"))
                return;
            polls.append({positionsWritten, progress.isVisibleTo(&window), progress.text(), controlsEnabled()});
            if (!midImport || operatorTried)
                return;
            operatorTried = true;
            // The operator presses the job button and Next, and the cycle
            // monitor's advance after a cut of the position shown comes from
            // code: none of it may act.
            QTimer::singleShot(0, [&] {
                jobButton.click();
                nextButton.click();
                rig.workflow.sequencer.advanceAfterCut(rig.workflow.session.currentRef());
            });
        };
        rig.dialogChoice =
            QDir(refused ? m_refused.path() : m_big.path()).filePath(orderName(3) + QStringLiteral(".txt"));
        jobButton.click();
        // What waited for the import plays now.
        QCoreApplication::processEvents();
        QVERIFY(settleScheduler(rig.scheduler));
        rig.pollTimer.setEnabled(false);

        const auto during = [](const PollSeen &poll) {
            return poll.positionsWritten > 0 && poll.positionsWritten < Positions;
        };
        const qsizetype pollsDuring = std::count_if(polls.cbegin(), polls.cend(), during);
        QVERIFY2(pollsDuring >= 2, qPrintable(QStringLiteral("%1 polls during the import").arg(pollsDuring)));
        for (const PollSeen &poll : polls) {
            if (!during(poll))
                continue;
            QVERIFY(poll.progressShown);
            QVERIFY(!poll.controlsEnabled);
            QVERIFY2(poll.progressText.startsWith(QStringLiteral("Загрузка задания: позиция ")) &&
                         poll.progressText.endsWith(QStringLiteral(" из %1").arg(Positions)),
                     qPrintable(poll.progressText));
        }
        QVERIFY(operatorTried);
        QCOMPARE(rig.dialogFolders.size(), 2);
        QCOMPARE(sentMidImport, QStringList());
        QVERIFY(!progress.isVisibleTo(&window));
        QVERIFY(controlsEnabled());

        // The advance waited for the import and moves on only from the
        // position it came for: still current after a failed import, replaced
        // by the new job's first position after a good one.
        QCOMPARE(rig.workflow.session.currentIndex(), refused ? 1 : 0);

        const QList<QSqlRecord> stored = database.openQuery(QStringLiteral("select count(*) from coordinates"));
        if (refused) {
            QCOMPARE(messages.errors.size(), 1);
            QVERIFY2(messages.errors.first().startsWith(QStringLiteral("Файл задания %1.txt, строка %2")
                                                            .arg(orderName(Files - 1))
                                                            .arg(PositionsPerFile + 1)),
                     qPrintable(messages.errors.first()));
            QCOMPARE(orderList.count(), 1);
            QCOMPARE(stored.first().value(0).toInt(), PositionsPerFile);
            return;
        }
        QCOMPARE(messages.errors, QStringList());
        QCOMPARE(stored.first().value(0).toInt(), Positions);
        QCOMPARE(orderList.count(), Files);
        QVERIFY(orderList.item(0)->text().startsWith(orderName(0)));
        QCOMPARE(positionList.count(), PositionsPerFile);
        QCOMPARE(rig.workflow.session.currentPosition()->num, 1);
        QCOMPARE(namedControl<QLabel>(window, QStringLiteral("targetLength")).text(), QString::number(target(0, 1)));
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
