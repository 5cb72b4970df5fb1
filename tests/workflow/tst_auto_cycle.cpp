#include "axis_units.h"
#include "command_channel.h"
#include "number_format.h"
#include "recording_messages.h"
#include "sequencing_rig.h"
#include "serial_port_link.h"
#include "settings_store.h"
#include "simulator_process.h"
#include "station_database.h"
#include "status_reports.h"
#include "temp_station.h"
#include "workflow.h"
#include "workflow_widgets.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

// The whole cutting cycle against the axis simulator in its automatic mode:
// the operator only picks the job; the machine's inputs do the rest.
class AutoCycleTest : public QObject
{
    Q_OBJECT
private slots:
    void wholeOrderRunsByItself()
    {
        TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        const QString sampleJob =
            QDir(qEnvironmentVariable("VARMET_BINARY_DIR")).filePath(QStringLiteral("sample-job/240117.txt"));
        QVERIFY2(QFile::exists(sampleJob), "build the sample_job target first");
        // Realistic cut times: the saw takes longer than the lowering's pauses.
        SimulatorProcess simulator({QStringLiteral("--auto"), QStringLiteral("--material-delay"), QStringLiteral("300"),
                                    QStringLiteral("--cut-delay"), QStringLiteral("800"), QStringLiteral("--saw-out"),
                                    QStringLiteral("500"), QStringLiteral("--motion-scale"), QStringLiteral("5")});
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));

        StationDatabase database;
        database.connect(station.databasePath(), QStringLiteral("plumbfox7"));
        StationSettings settings;
        LoadStationSettings(database, settings);
        StationState state;
        state.StartDir = station.dir();
        state.SawOutFlag = 1;
        TraceLog trace;
        RecordingMessages messages;
        SerialPortLink link;
        link.setPortName(simulator.device());
        link.open();
        StationTimer timer1(settings.INTERVAL, false);
        CommandChannel channel(link, settings, state, timer1, trace, messages);
        StatusReports reports(state, settings, trace);
        QObject::connect(&link, &AxisLink::packetReceived, &reports, &StatusReports::ComDataPacket1Packet);
        RecordingPrinter printer(state);

        WorkflowWidgets widgets;
        const WorkflowControls controls = widgets.controls();
        QListWidget &listBox2 = widgets.listBox2;
        QLabel &label1 = widgets.label1;
        QLabel &labelCurrPoz = widgets.labelCurrPoz;
        Workflow workflow(WorkflowServices{state, settings, database, channel, trace, messages, printer, timer1},
                          controls, [&sampleJob](const QString &) { return sampleJob; });
        QObject context;
        workflow.connectControls(&context);

        controls.SpeedProject->click();
        QCOMPARE(messages.errors, QStringList());
        const int positions = listBox2.count();
        QVERIFY2(positions >= 20, "the sample order should have at least 20 positions");

        // One lowering per cut; after the last cut the advance finds no next position.
        const auto lowerings = [&trace] { return trace.lines().count(QStringLiteral(" = 0")); };
        QTRY_COMPARE_WITH_TIMEOUT(lowerings(), positions, 400000);
        QTRY_COMPARE_WITH_TIMEOUT(state.TransitionFlag, 0, 10000);
        QTest::qWait(1500);
        timer1.setEnabled(false);
        QCOMPARE(messages.total(), 0);
        QCOMPARE(lowerings(), positions);
        QCOMPARE(listBox2.currentRow(), positions - 1);
        QCOMPARE(state.CurrentPositionNum, QString::number(positions));
        QCOMPARE(printer.printed.size(), positions);

        // The display followed the axis to the last target.
        const long double lastTarget = state.TargetMm;
        QCOMPARE(label1.text(), NumberFormat::general(lastTarget));
        QString shown = labelCurrPoz.text();
        QVERIFY2(qAbs(double(NumberFormat::parseReal(shown.replace(u'.', u',')) - lastTarget)) <= 0.1,
                 qPrintable(labelCurrPoz.text()));
        QVERIFY(labelCurrPoz.palette().color(QPalette::WindowText) != QColor(Qt::red));

        // On the line: the working download once, then per position its
        // target and the stop up, each four times, and the stop down four times.
        link.close();
        QVERIFY(simulator.terminate());
        QStringList sent = simulator.loggedTexts();
        sent.removeAll(QStringLiteral("GET_ALL"));
        QStringList expected{QStringLiteral("setZERO0"), QStringLiteral("setSpeed12500"),
                             QStringLiteral("setAccel20000"), QStringLiteral("setjitter2")};
        for (int row = 0; row < positions; ++row) {
            const QString target = listBox2.item(row)->text().section(u' ', 1);
            const QString setPos = QStringLiteral("setPos") + MmToPulses(settings, NumberFormat::parseReal(target));
            expected << QStringList(4, setPos) << QStringList(4, QStringLiteral("UPOR1"))
                     << QStringList(4, QStringLiteral("UPOR0"));
        }
        QCOMPARE(sent, expected);
    }
};

QTEST_MAIN(AutoCycleTest)
#include "tst_auto_cycle.moc"
