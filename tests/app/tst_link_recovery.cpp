#include "core/event_log.h"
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

// The real station with its COMPORT on a stable link path, as the
// operator's guide asks; the simulator drops and brings back the line there.
class TestLinkRecovery : public QObject
{
    Q_OBJECT

    struct Rig
    {
        TempStation folder;
        QString linkPath = folder.path(QStringLiteral("axis-link"));
        std::unique_ptr<SimulatorProcess> simulator;
        RecordingMessages messages;
        EventLog events;
        std::unique_ptr<Station> station;

        Rig()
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

        void start() { station = startWithSampleJob(folder.dir(), messages, events); }

        LinkState linkState() const { return station->linkSupervisor.state(); }
        QListWidget &positionList() const { return mainControl<QListWidget>(*station, "positionList"); }
        QLabel &label(const char *name) const { return mainControl<QLabel>(*station, name); }

        qsizetype logged(const QString &command) const { return simulator->loggedTexts().count(command); }

        // A piece arrives against the stop and is cut: the station lowers the
        // stop, then moves on to the next position by itself.
        void cutPiece()
        {
            const int row = positionList().currentRow();
            const qsizetype lowered = logged(QStringLiteral("UPOR0"));
            simulator->input("material 1");
            QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("UPOR0")) > lowered, 5000);
            simulator->input("material 0");
            simulator->input("sawout 1");
            QTRY_COMPARE_WITH_TIMEOUT(positionList().currentRow(), row + 1, 5000);
            simulator->input("sawout 0");
            // The advance's own run ends before the next piece comes.
            QTRY_VERIFY_WITH_TIMEOUT(!station->workflow.sequencer.positionRunning(), 5000);
            QTest::qWait(700);
        }
    };

private slots:
    void lostInTheMiddleOfAnOrderAndBack()
    {
        Rig rig;
        QVERIFY2(rig.folder.isValid(), qPrintable(rig.folder.error()));
        const QString problem = rig.startSimulator();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        rig.start();
        const QListWidget &list = rig.positionList();
        const QLabel &actualPosition = rig.label("actualPosition");
        // The session owns the current position; the list only shows it.
        QSignalSpy rowsMadeCurrent(&rig.station->workflow.session, &OrderSession::currentChanged);
        QVERIFY(importJob(*rig.station));
        QTRY_COMPARE_WITH_TIMEOUT(rig.linkState(), LinkState::Answering, 5000);
        QCOMPARE(rig.label("linkIndicator").text(), QStringLiteral("Связь есть"));
        QVERIFY(rig.label("linkReportTime").text().startsWith(QStringLiteral("последний ответ ")));
        rig.cutPiece();
        rig.cutPiece();
        QCOMPARE(list.currentRow(), 2);
        QCOMPARE(rig.messages.total(), 0);

        rig.simulator->input("drop");
        QTRY_COMPARE_WITH_TIMEOUT(rig.linkState(), LinkState::Lost, 5000);
        QCOMPARE(rig.label("linkIndicator").text(), QStringLiteral("Связь потеряна"));
        QCOMPARE(rig.label("nextStepLine").text(), QStringLiteral("Ждите связи с контроллером"));
        QVERIFY(rig.label("linkReportTime").text().startsWith(QStringLiteral("последний ответ ")));
        QVERIFY(!actualPosition.styleSheet().isEmpty());      // greyed
        QTest::qWait(LinkSupervisor::ReconnectEveryMs + 500); // at least one retry while it is gone
        const qsizetype positionsBefore = rig.logged(QStringLiteral("UPOR1"));
        rig.simulator->input("return");
        QTRY_COMPARE_WITH_TIMEOUT(rig.linkState(), LinkState::Answering, 3 * LinkSupervisor::ReconnectEveryMs);
        QVERIFY(actualPosition.styleSheet().isEmpty());
        QCOMPARE(rig.messages.errors.size(), 1);
        QVERIFY2(rig.messages.errors.first().startsWith(QStringLiteral("Связь с контроллером оси потеряна")),
                 qPrintable(rig.messages.errors.first()));
        QCOMPARE(rig.messages.total(), 1);

        // The start-up download again, then only status requests: nothing
        // moves by itself.
        QTest::qWait(1000);
        const QStringList logged = rig.simulator->loggedTexts();
        const QList<qsizetype> downloads = downloadsIn(logged);
        QCOMPARE(downloads.size(), 2);
        const QStringList since = logged.mid(downloads.last() + StartupDownload.size());
        QVERIFY(!since.isEmpty());
        QCOMPARE(since.count(QStringLiteral("GET_ALL")), since.size());
        QCOMPARE(rig.logged(QStringLiteral("UPOR1")), positionsBefore);
        QCOMPARE(list.currentRow(), 2);
        // The screen says what only the operator can do.
        const QLabel &nextStep = rig.label("nextStepLine");
        QCOMPARE(nextStep.text(), QStringLiteral("Связь восстановлена: коснитесь позиции"));
        QVERIFY(!nextStep.isHidden());

        // The operator sends the current position again, and the order goes on.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(2)).center());
        QTRY_VERIFY_WITH_TIMEOUT(rig.logged(QStringLiteral("UPOR1")) > positionsBefore, 5000);
        QCOMPARE(nextStep.text(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.station->workflow.sequencer.positionRunning(), 5000);
        rig.cutPiece();
        QCOMPARE(list.currentRow(), 3);
        QList<int> rows;
        for (const QList<QVariant> &change : rowsMadeCurrent)
            rows << change.at(0).toInt();
        QCOMPARE(rows, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(rig.messages.total(), 1);
    }

    // Started while the controller is off: one message, the rest of the
    // start-up done, and the station usable once the port appears.
    void lateControllerBecomesUsable()
    {
        Rig rig;
        QVERIFY2(rig.folder.isValid(), qPrintable(rig.folder.error()));
        rig.start();
        QCOMPARE(rig.messages.errors.size(), 1);
        QVERIFY2(rig.messages.errors.first().contains(rig.linkPath), qPrintable(rig.messages.errors.first()));
        QCOMPARE(rig.linkState(), LinkState::NoPort);
        QCOMPARE(rig.label("linkIndicator").text(), QStringLiteral("Нет порта"));
        QCOMPARE(rig.station->mainWindow.windowTitle(), QStringLiteral("Станок 1 Varmet"));
        QVERIFY(rig.station->stickerReport.stickerTemplate().has_value());

        const QString problem = rig.startSimulator();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE_WITH_TIMEOUT(rig.linkState(), LinkState::Answering, 3 * LinkSupervisor::ReconnectEveryMs);
        QCOMPARE(downloadsIn(rig.simulator->loggedTexts()), QList<qsizetype>{0});
        QVERIFY(importJob(*rig.station));
        QTRY_VERIFY_WITH_TIMEOUT(rig.logged(QStringLiteral("UPOR1")) > 0, 5000);
        QCOMPARE(rig.messages.total(), 1);
    }
};

QTEST_MAIN(TestLinkRecovery)
#include "tst_link_recovery.moc"
