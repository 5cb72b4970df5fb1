#include "app/main_window.h"
#include "app/station_context.h"
#include "labels/default_template.h"
#include "labels/sticker_template_file.h"
#include "sample_job_window.h"
#include "tests/support/recording_messages.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

// The real main window in a start folder made by the init command, talking to
// the axis simulator over a pseudo-terminal.
class TestStationRun : public QObject
{
    Q_OBJECT

    struct Station
    {
        TempStation folder;
        SimulatorProcess simulator;
        StationContext context;
        RecordingMessages messages;
        std::unique_ptr<MainWindow> form;

        explicit Station(const QString &extraSql = {})
        {
            if (!folder.isValid() || !simulator.error().isEmpty())
                return;
            folder.isql(QStringLiteral("update variables set var_str = '%1' where kods = 'COMPORT';\n%2\ncommit;")
                            .arg(simulator.device(), extraSql));
        }

        QString problem() const { return folder.isValid() ? simulator.error() : folder.error(); }

        void start() { form = startWithSampleJob(folder.dir(), context, messages); }
    };

private slots:
    void normalStartTalksToTheController()
    {
        Station station;
        QVERIFY2(station.problem().isEmpty(), qPrintable(station.problem()));
        station.start();
        MainWindow &form = *station.form;
        QCOMPARE(station.messages.total(), 0);
        QCOMPARE(form.windowTitle(), QStringLiteral("Станок 1 Varmet"));
        QVERIFY(form.axisLink.isOpen());
        QVERIFY(!form.pollTimer.isEnabled());
        QVERIFY(form.stickerReport.stickerTemplate().has_value());
        const QStringList expected = {QStringLiteral("setZERO0"),     QStringLiteral("setSpeed3000"),
                                      QStringLiteral("setAccel5000"), QStringLiteral("setjitter2"),
                                      QStringLiteral("EncDis0"),      QStringLiteral("EndstT1"),
                                      QStringLiteral("ACC_BAL0"),     QStringLiteral("Pila_t1500"),
                                      QStringLiteral("UPOR0"),        QStringLiteral("GET_ALL")};
        QTRY_COMPARE_WITH_TIMEOUT(station.simulator.loggedTexts(), expected, 5000);
        // Nothing polls until an action starts the timer.
        QTest::qWait(400);
        QCOMPARE(form.controllerTraceLine->text(), QStringLiteral("Label_Info"));
        QCOMPARE(form.actualPosition->text(), QStringLiteral("0000.0"));
    }

    // The start-up stops at smeschenie and never reaches the template file;
    // the report keeps the built-in template, so stickers still print.
    void missingIniLeavesTheDefaultCaptionAndTheBuiltInTemplate()
    {
        Station station;
        QVERIFY2(station.problem().isEmpty(), qPrintable(station.problem()));
        QVERIFY(QFile::remove(station.folder.path(QStringLiteral("Korvel.INI"))));
        StickerTemplate changed = defaultStickerTemplate();
        changed.object(QStringLiteral("Memo2"))->text = QStringLiteral("Стеклопакет изменён");
        saveStickerTemplateFile(stickerTemplatePath(station.folder.dir()), changed);
        station.start();
        QCOMPARE(station.form->windowTitle(), QStringLiteral("Ошибка в названии параметров : MAIN = arm Varmet"));
        QCOMPARE(station.messages.errors.size(), 1);
        QVERIFY(station.messages.errors.first().contains(QStringLiteral("smeschenie")));
        QCOMPARE(station.form->stickerReport.stickerTemplate(), std::optional(defaultStickerTemplate()));
    }

    void zeroIntervalNeverPolls()
    {
        Station station(QStringLiteral("update variables set var_str = '0' where kods = 'INTERVAL';"));
        QVERIFY2(station.problem().isEmpty(), qPrintable(station.problem()));
        station.start();
        station.form->stopUpButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(station.simulator.loggedTexts().count(QStringLiteral("UPOR1")) == 4, 5000);
        QVERIFY(station.form->pollTimer.isEnabled());
        QTest::qWait(500);
        QCOMPARE(station.form->controllerTraceLine->text(), QStringLiteral("Label_Info"));
        QCOMPARE(station.simulator.loggedTexts().count(QStringLiteral("GET_ALL")), 1);
    }

    // The job button imports the sample job and the first position goes out;
    // then the poll shows what the controller reports.
    void jobButtonLoadsTheFirstPosition()
    {
        Station station(QStringLiteral("update variables set var_str = '0' where kods = 'PRNE';"));
        QVERIFY2(station.problem().isEmpty(), qPrintable(station.problem()));
        station.start();
        MainWindow &form = *station.form;
        form.jobButton->click();
        QCOMPARE(station.messages.total(), 0);
        QCOMPARE(form.orderList->count(), 4);
        QVERIFY(form.orderList->item(0)->text().startsWith(QStringLiteral("240117                         ")));
        QVERIFY(form.positionList->count() >= 20);
        QCOMPARE(form.positionList->currentRow(), 0);
        QVERIFY(form.sheetLabel->text().startsWith(QStringLiteral("Лист: ")));
        QVERIFY(station.simulator.loggedTexts().contains(QStringLiteral("UPOR1")));
        QTRY_VERIFY_WITH_TIMEOUT(form.controllerTraceLine->text().startsWith(QStringLiteral("DIN = ")), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(form.actualPosition->text().replace(u'.', u','),
                                  form.targetLength->text().contains(u',')
                                      ? form.targetLength->text()
                                      : form.targetLength->text() + QStringLiteral(",0"),
                                  20000);
    }
};

QTEST_MAIN(TestStationRun)
#include "tst_station_run.moc"
