#include "app/message_boxes.h"
#include "core/event_log.h"
#include "tests/app/sample_job_window.h"
#include "tests/support/recording_messages.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The job folder from the shop floor: as rich text it turned the title into
// big green text.
const QString hostileFolder = QStringLiteral("<b><font color=green size=6>ГОТОВО");
// An order (the job file's name) and a material field with markup; an
// unclosed tag hid the rest of what followed it.
const QString hostileOrder = QStringLiteral("<u>Заказ");
const QString hostileMaterial = QStringLiteral("<s>4M1");

// The sample job's first file with its material replaced, in the job file's
// own encoding.
bool writeHostileJob(const QString &path)
{
    QFile sample(sampleJobFile());
    if (!sample.open(QIODevice::ReadOnly))
        return false;
    QString text = QStringDecoder("windows-1251").decode(sample.readAll());
    const QString firstLine = text.section(u'\n', 0, 0).trimmed();
    text.replace(firstLine.section(u';', 4, 4), hostileMaterial);
    QFile job(path);
    return job.open(QIODevice::WriteOnly) && job.write(QStringEncoder("windows-1251").encode(text)) > 0;
}

// The labels under window that would render outside as rich text.
QStringList styledLabels(const QWidget &window, const QString &outside)
{
    QStringList styled;
    for (const QLabel *label : window.findChildren<QLabel *>())
        if (label->textFormat() != Qt::PlainText && label->text().contains(outside))
            styled << label->objectName() + QStringLiteral(": ") + label->text();
    return styled;
}

} // namespace

// Names, fields and paths from outside are shown as they are, never as markup.
class TestOutsideText : public QObject
{
    Q_OBJECT

    TempStation folder;
    SimulatorProcess simulator;
    QTemporaryDir jobs;
    RecordingMessages messages;
    EventLog events;
    std::unique_ptr<Station> station;

private slots:
    void initTestCase()
    {
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        folder.isql(QStringLiteral("update variables set var_str = '%1' where kods = 'COMPORT';\ncommit;")
                        .arg(simulator.device()));
        QVERIFY(QDir(jobs.path()).mkdir(hostileFolder));
        const QDir jobFolder(jobs.filePath(hostileFolder));
        // The positions' pictures beside the job, so each position shows whole.
        const QFileInfo sample(sampleJobFile());
        for (const QString &picture : sample.dir().entryList({sample.baseName() + QStringLiteral("_*.png")}))
            QVERIFY(QFile::copy(sample.dir().filePath(picture), jobFolder.filePath(picture)));
        const QString job = jobFolder.filePath(QStringLiteral("240117.txt"));
        QVERIFY(writeHostileJob(job));
        QVERIFY(writeHostileJob(jobFolder.filePath(hostileOrder + QStringLiteral(".txt"))));
        station = startWithJob(folder.dir(), messages, events, job);
        station->show();
        QVERIFY(settleScheduler(station->scheduler));
        QVERIFY(importJob(*station));
        QVERIFY(settleScheduler(station->scheduler));
        // The first position shown: the sheet line holds the job's fields.
        mainControl<QToolButton>(*station, "nextButton").click();
        QVERIFY(settleScheduler(station->scheduler));
    }

    // Each outside text reaches a label of the main window, where it shows
    // as it is; no label left to render markup holds any of them.
    void theJobShowsAsText_data()
    {
        QTest::addColumn<QString>("outside");
        QTest::newRow("job folder") << hostileFolder;
        QTest::newRow("order name") << hostileOrder;
        QTest::newRow("material field") << hostileMaterial;
    }

    void theJobShowsAsText()
    {
        QFETCH(QString, outside);
        QStringList shownIn;
        for (const QLabel *label : station->mainWindow.findChildren<QLabel *>())
            if (label->text().contains(outside))
                shownIn << label->objectName();
        // List items are always drawn as text.
        for (const QListWidget *list : station->mainWindow.findChildren<QListWidget *>())
            if (!list->findItems(outside, Qt::MatchContains).isEmpty())
                shownIn << list->objectName();
        QVERIFY(!shownIn.isEmpty());
        const QStringList styled =
            styledLabels(station->mainWindow, outside) + styledLabels(station->machineSettings(), outside);
        QVERIFY2(styled.isEmpty(), qPrintable(styled.join(u'\n')));
    }

    // A job file that does not import: its name is in the error box as it is.
    void theImportErrorShowsTheNameAsText()
    {
        QVERIFY(QDir(jobs.path()).mkdir(QStringLiteral("bad")));
        const QString bad = QDir(jobs.filePath(QStringLiteral("bad"))).filePath(QStringLiteral("<i>плохой.txt"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("240117;6000;3210;1;4M1;client\n1;Xabc;915;1;0;1*A1#abc;915;240117;1;a;b;c;d;e;;;\n");
        file.close();
        RecordingMessages recorded;
        EventLog otherEvents;
        TempStation other;
        SimulatorProcess otherSimulator;
        QVERIFY2(other.isValid(), qPrintable(other.error()));
        QVERIFY2(otherSimulator.error().isEmpty(), qPrintable(otherSimulator.error()));
        other.isql(QStringLiteral("update variables set var_str = '%1' where kods = 'COMPORT';\ncommit;")
                       .arg(otherSimulator.device()));
        const auto failing = startWithJob(other.dir(), recorded, otherEvents, bad);
        QVERIFY(settleScheduler(failing->scheduler));
        recorded.clear();
        QVERIFY(importJob(*failing));
        const QStringList naming = recorded.errors.filter(QStringLiteral("<i>плохой.txt"));
        QVERIFY2(naming.size() == 1, qPrintable(recorded.errors.join(u'\n')));
        const QString &text = naming.first();

        QWidget mainWindow;
        mainWindow.show();
        MessageBoxes boxes;
        boxes.setParentWindow(&mainWindow);
        boxes.showError(text);
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        box->close();
    }

    void cleanupTestCase() { station.reset(); }
};

QTEST_MAIN(TestOutsideText)
#include "tst_outside_text.moc"
