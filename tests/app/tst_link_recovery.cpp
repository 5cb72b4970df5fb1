#include "app/main_window.h"
#include "app/station_context.h"
#include "sample_job_window.h"
#include "tests/support/recording_messages.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using LinkState = LinkSupervisor::LinkState;

// The start-up download with the settings the init command writes.
const QStringList StartupDownload = {QStringLiteral("setZERO0"),     QStringLiteral("setSpeed3000"),
                                     QStringLiteral("setAccel5000"), QStringLiteral("setjitter2"),
                                     QStringLiteral("EncDis0"),      QStringLiteral("EndstT1"),
                                     QStringLiteral("ACC_BAL0"),     QStringLiteral("Pila_t1500"),
                                     QStringLiteral("UPOR0"),        QStringLiteral("GET_ALL")};

// Where the download begins in the logged commands, each place it does.
QList<qsizetype> downloadsIn(const QStringList &logged)
{
    QList<qsizetype> starts;
    for (qsizetype i = 0; i + StartupDownload.size() <= logged.size(); ++i) {
        if (logged.mid(i, StartupDownload.size()) == StartupDownload)
            starts << i;
    }
    return starts;
}

} // namespace

// The real main window with its COMPORT on a stable link path, as the
// operator's guide asks; the simulator drops and brings back the line there.
class TestLinkRecovery : public QObject
{
    Q_OBJECT

    struct Station
    {
        TempStation folder;
        QString linkPath = folder.path(QStringLiteral("axis-link"));
        std::unique_ptr<SimulatorProcess> simulator;
        StationContext context;
        RecordingMessages messages;
        std::unique_ptr<MainWindow> form;

        Station()
        {
            if (folder.isValid())
                folder.isql(QStringLiteral("update variables set var_str = '%1' where kods = 'COMPORT';\n"
                                           "update variables set var_str = '0' where kods = 'PRNE';\ncommit;")
                                .arg(linkPath));
        }

        // Inputs by hand, so the test decides when pieces arrive and are cut.
        QString startSimulator()
        {
            simulator = std::make_unique<SimulatorProcess>(QStringList{
                QStringLiteral("--link"), linkPath, QStringLiteral("--motion-scale"), QStringLiteral("50")});
            return simulator->error();
        }

        void start() { form = startWithSampleJob(folder.dir(), context, messages); }

        LinkState linkState() const { return form->linkSupervisor.state(); }

        qsizetype logged(const QString &command) const { return simulator->loggedTexts().count(command); }

        // A piece arrives against the stop and is cut: the station lowers the
        // stop, then moves on to the next position by itself.
        void cutPiece()
        {
            const int row = form->positionList->currentRow();
            const qsizetype lowered = logged(QStringLiteral("UPOR0"));
            simulator->input("material 1");
            QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("UPOR0")) > lowered, 5000);
            simulator->input("material 0");
            simulator->input("sawout 1");
            QTRY_COMPARE_WITH_TIMEOUT(form->positionList->currentRow(), row + 1, 5000);
            simulator->input("sawout 0");
            // The advance's own run ends before the next piece comes.
            QTRY_VERIFY_WITH_TIMEOUT(!form->workflow().sequencer.gate().busy(), 5000);
            QTest::qWait(700);
        }
    };

private slots:
    void lostInTheMiddleOfAnOrderAndBack()
    {
        Station station;
        QVERIFY2(station.folder.isValid(), qPrintable(station.folder.error()));
        const QString problem = station.startSimulator();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        station.start();
        MainWindow &form = *station.form;
        QSignalSpy rowsMadeCurrent(form.positionList, &QListWidget::currentRowChanged);
        form.jobButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(station.linkState(), LinkState::Answering, 5000);
        QVERIFY(form.linkIndicator->text().startsWith(QStringLiteral("Связь есть\nпоследний ответ ")));
        station.cutPiece();
        station.cutPiece();
        QCOMPARE(form.positionList->currentRow(), 2);
        QCOMPARE(station.messages.total(), 0);

        station.simulator->input("drop");
        QTRY_COMPARE_WITH_TIMEOUT(station.linkState(), LinkState::Lost, 5000);
        QVERIFY(form.linkIndicator->text().startsWith(QStringLiteral("Связь потеряна\nпоследний ответ ")));
        QVERIFY(!form.actualPosition->styleSheet().isEmpty()); // greyed
        QTest::qWait(LinkSupervisor::ReconnectEveryMs + 500);  // at least one retry while it is gone
        const qsizetype positionsBefore = station.logged(QStringLiteral("UPOR1"));
        station.simulator->input("return");
        QTRY_COMPARE_WITH_TIMEOUT(station.linkState(), LinkState::Answering, 3 * LinkSupervisor::ReconnectEveryMs);
        QVERIFY(form.actualPosition->styleSheet().isEmpty());
        QCOMPARE(station.messages.errors.size(), 1);
        QVERIFY2(station.messages.errors.first().startsWith(QStringLiteral("Связь с контроллером оси потеряна")),
                 qPrintable(station.messages.errors.first()));
        QCOMPARE(station.messages.total(), 1);

        // The start-up download again, then only status requests: nothing
        // moves by itself.
        QTest::qWait(1000);
        const QStringList logged = station.simulator->loggedTexts();
        const QList<qsizetype> downloads = downloadsIn(logged);
        QCOMPARE(downloads.size(), 2);
        const QStringList since = logged.mid(downloads.last() + StartupDownload.size());
        QVERIFY(!since.isEmpty());
        QCOMPARE(since.count(QStringLiteral("GET_ALL")), since.size());
        QCOMPARE(station.logged(QStringLiteral("UPOR1")), positionsBefore);
        QCOMPARE(form.positionList->currentRow(), 2);

        // The operator sends the current position again, and the order goes on.
        const QListWidget *list = form.positionList;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        QTRY_VERIFY_WITH_TIMEOUT(station.logged(QStringLiteral("UPOR1")) > positionsBefore, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!form.workflow().sequencer.gate().busy(), 5000);
        station.cutPiece();
        QCOMPARE(form.positionList->currentRow(), 3);
        QList<int> rows;
        for (const QList<QVariant> &change : rowsMadeCurrent)
            rows << change.at(0).toInt();
        QCOMPARE(rows, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(station.messages.total(), 1);
    }

    // Started while the controller is off: one message, the rest of the
    // start-up done, and the station usable once the port appears.
    void lateControllerBecomesUsable()
    {
        Station station;
        QVERIFY2(station.folder.isValid(), qPrintable(station.folder.error()));
        station.start();
        MainWindow &form = *station.form;
        QCOMPARE(station.messages.errors.size(), 1);
        QVERIFY2(station.messages.errors.first().contains(station.linkPath),
                 qPrintable(station.messages.errors.first()));
        QCOMPARE(station.linkState(), LinkState::NoPort);
        QCOMPARE(form.linkIndicator->text(), QStringLiteral("Нет порта"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Станок 1 Varmet"));
        QVERIFY(form.stickerReport.stickerTemplate().has_value());

        const QString problem = station.startSimulator();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE_WITH_TIMEOUT(station.linkState(), LinkState::Answering, 3 * LinkSupervisor::ReconnectEveryMs);
        QCOMPARE(downloadsIn(station.simulator->loggedTexts()), QList<qsizetype>{0});
        form.jobButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(station.logged(QStringLiteral("UPOR1")) > 0, 5000);
        QCOMPARE(station.messages.total(), 1);
    }
};

QTEST_MAIN(TestLinkRecovery)
#include "tst_link_recovery.moc"
