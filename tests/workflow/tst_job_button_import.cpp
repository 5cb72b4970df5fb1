#include "controller/command_channel.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "jobs/job_import.h"
#include "sequencing_rig.h"
#include "tests/support/recording_link.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"
#include "workflow/import_on_screen.h"
#include "workflow/workflow.h"
#include "workflow_widgets.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProgressBar>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
void writeJob(const QString &folder, int files, bool refusedLastPosition)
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
        // The picture of the position the job button makes current.
        QImage picture(120, 40, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(QDir(folder).filePath(name + QStringLiteral("_01.png"))));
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

// The job button on the real workflow: a job big enough that its import takes
// a while, imported while the poll timer polls the controller.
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
        writeJob(m_small.path(), 1, false);
        writeJob(m_big.path(), Files, false);
        writeJob(m_refused.path(), Files, true);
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
        StationState state;
        state.startDir = m_station.dir();
        TraceLog trace;
        RecordingMessages messages;
        RecordingLink link;
        StationTimer pollTimer(20, true);
        CommandChannel channel(link, settings, state, pollTimer, trace, messages);
        RecordingPrinter printer(state);
        WorkflowWidgets widgets;
        const WorkflowControls controls = widgets.controls();
        QListWidget &orderList = widgets.orderList;
        QListWidget &positionList = widgets.positionList;
        QProgressBar &progress = widgets.importProgress;
        QStringList choices{
            QDir(m_small.path()).filePath(orderName(0) + QStringLiteral(".txt")),
            QDir(refused ? m_refused.path() : m_big.path()).filePath(orderName(3) + QStringLiteral(".txt"))};
        int dialogs = 0;
        EventLog events;
        Workflow workflow(
            WorkflowServices{state, settings, database, channel, trace, messages, printer, pollTimer, events}, controls,
            [&](const QString &) { return choices.value(dialogs++); });
        QObject context;
        workflow.connectControls(&context);

        // A job already loaded, its first position sent.
        controls.jobButton->click();
        QCOMPARE(messages.errors, QStringList());
        QCOMPARE(orderList.count(), 1);
        link.clear();

        int positionsWritten = 0;
        QObject::connect(&trace, &TraceLog::lineAppended, [&](const QString &line) {
            if (line.startsWith(QStringLiteral("INSERT INTO COORDINATES")))
                ++positionsWritten;
        });
        const auto controlsEnabled = [&] {
            return controls.jobButton->isEnabled() && controls.nextButton->isEnabled() && orderList.isEnabled() &&
                   positionList.isEnabled();
        };
        QList<PollSeen> polls;
        QStringList sentMidImport;
        bool operatorTried = false;
        link.onWrite = [&](const QString &text) {
            const bool midImport = positionsWritten > 0 && positionsWritten < Positions;
            if (midImport && text != QStringLiteral("GET_ALL"))
                sentMidImport << text;
            if (text != QStringLiteral("GET_ALL"))
                return;
            polls.append({positionsWritten, progress.isVisible(), progress.text(), controlsEnabled()});
            if (!midImport || operatorTried)
                return;
            operatorTried = true;
            // The operator presses the job button and Next, and the cycle
            // monitor's advance presses Next from code: none of it may act.
            QTimer::singleShot(0, [&] {
                controls.jobButton->click();
                controls.nextButton->click();
                workflow.sequencer.stepToNextPosition();
            });
        };
        controls.jobButton->click();
        pollTimer.setEnabled(false);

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
        QCOMPARE(dialogs, 2);
        QCOMPARE(sentMidImport, QStringList());
        QVERIFY(!progress.isVisible());
        QVERIFY(controlsEnabled());

        const QList<QSqlRecord> stored = database.openQuery(QStringLiteral("select count(*) from coordinates"));
        if (refused) {
            QCOMPARE(messages.errors.size(), 1);
            QVERIFY2(
                messages.errors.first().startsWith(
                    QStringLiteral("Job file %1.txt, line %2").arg(orderName(Files - 1)).arg(PositionsPerFile + 1)),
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
        QCOMPARE(state.currentPositionNum, QStringLiteral("1"));
        QCOMPARE(widgets.targetLabel.text(), QString::number(target(0, 1)));
    }

    void progressTexts()
    {
        using Stage = ImportProgress::Stage;
        QCOMPARE(ImportOnScreen::progressText({Stage::ReadingFiles, 2, 30}),
                 QStringLiteral("Чтение задания: файл 2 из 30"));
        QCOMPARE(ImportOnScreen::progressText({Stage::WritingPositions, 1500, 3000}),
                 QStringLiteral("Загрузка задания: позиция 1500 из 3000"));
    }
};

QTEST_MAIN(JobButtonImportTest)
#include "tst_job_button_import.moc"
