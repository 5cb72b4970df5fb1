#include "controller/axis_units.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "jobs/job_import.h"
#include "sequencing_rig.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString Customer = QStringLiteral("ООО «Стекло»");

// A position line of a job file; with labelled, one label row for it.
QString positionLine(const QString &order, int num, const QString &k1, bool labelled = true)
{
    const QString n = QString::number(num);
    QString line = QStringLiteral("1;X") + k1 + QStringLiteral(";915;1;0;") + n + QStringLiteral("*A") + n;
    if (labelled)
        line += u'#' + k1 + QStringLiteral(";915;") + order + u';' + n + u';' + Customer +
                QStringLiteral(";Заказ;4M1;17.01.2024;Стеклопакет;;;");
    return line;
}

void writeJobFile(const QString &folder, const QString &order, const QStringList &lines)
{
    QFile file(QDir(folder).filePath(order + QStringLiteral(".txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QStringEncoder encoder("windows-1251");
    file.write(encoder.encode(lines.join(QStringLiteral("\r\n"))));
}

// Each picture is as wide as 100 + its position number, so the test can
// tell which one is shown.
void writePicture(const QString &folder, const QString &name, int num)
{
    QImage image(100 + num, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QVERIFY(image.save(QDir(folder).filePath(name)));
}

// Targets of order 123456: position 3 has no label row, position 4 no
// picture, position 5 two label rows.
const QStringList Targets123456 = {QStringLiteral("2600"), QStringLiteral("1234.5"), QStringLiteral("1200"),
                                   QStringLiteral("850"),  QStringLiteral("2250"),   QStringLiteral("712"),
                                   QStringLiteral("1000"), QStringLiteral("2600"),   QStringLiteral("420.5"),
                                   QStringLiteral("3000")};

void writeJobFolder(const QString &folder)
{
    QStringList lines{QStringLiteral("123456;6000;3210;1;4M1;") + Customer};
    for (int num = 1; num <= Targets123456.size(); ++num) {
        lines << positionLine(QStringLiteral("123456"), num, Targets123456.at(num - 1), num != 3);
        if (num == 5)
            lines << QStringLiteral("*#2250;915;123456;5;второй;;;;;;;");
        if (num != 4)
            writePicture(folder, QStringLiteral("123456_%1.png").arg(num, 2, 10, QLatin1Char('0')), num);
    }
    writeJobFile(folder, QStringLiteral("123456"), lines);

    // A name longer than the list shows and more positions than two digits hold.
    lines = QStringList{QStringLiteral("ABCDEFGH;6000;3210;1;6M1;") + Customer};
    for (int num = 1; num <= 101; ++num)
        lines << positionLine(QStringLiteral("ABCDEFGH"), num, QString::number(300 + num));
    writeJobFile(folder, QStringLiteral("ABCDEFGH"), lines);
    for (int num : {1, 100, 101})
        writePicture(folder,
                     QStringLiteral("ABCDEF_") + (num < 100 ? QStringLiteral("01") : QString::number(num)) +
                         QStringLiteral(".png"),
                     num);

    writeJobFile(folder, QStringLiteral("EMPTY1"), {QStringLiteral("EMPTY1;6000;3210;1;4M1")});

    writeJobFile(folder, QStringLiteral("SHORT"),
                 {QStringLiteral("SHORT;6000;3210"), positionLine(QStringLiteral("SHORT"), 1, QStringLiteral("900"))});
    writePicture(folder, QStringLiteral("SHORT_01.png"), 1);
}

QStringList repeated(const QStringList &commands, int times)
{
    QStringList result;
    for (const QString &command : commands)
        result << QStringList(times, command);
    return result;
}

} // namespace

class OrderSequencerTest : public QObject
{
    Q_OBJECT
    VirtualClock m_clock;

    TempStation m_station;
    QTemporaryDir m_jobs;
    QTemporaryDir m_badJob;
    QTemporaryDir m_noJobs;
    QTemporaryDir m_refusedLabel;
    StationDatabase m_database;
    StationSettings m_settings;

    QString jobFile(const QString &order) const { return QDir(m_jobs.path()).filePath(order + QStringLiteral(".txt")); }

    std::unique_ptr<SequencingRig> rig()
    {
        return std::make_unique<SequencingRig>(m_database, m_settings, m_station.dir());
    }

    // A rig with the test job imported by the job button, the first order
    // loaded and the line record cleared.
    std::unique_ptr<SequencingRig> importedRig()
    {
        auto r = rig();
        r->dialogChoice = jobFile(QStringLiteral("123456"));
        r->jobs.chooseJobFolder();
        r->link.clear();
        r->printer.printed.clear();
        return r;
    }

    QString setPos(const QString &mm) const
    {
        return QStringLiteral("setPos") + mmToPulses(m_settings, QString(mm).toDouble());
    }

    // The four writes of one position: the target twice and the stop up twice,
    // each through the guarded send (twice on the line).
    QStringList positionCommands(const QString &mm) const { return repeated({setPos(mm), QStringLiteral("UPOR1")}, 4); }

    static void chooseOrder(SequencingRig &r, const QString &name)
    {
        const QList<QListWidgetItem *> items = r.orderList.findItems(name, Qt::MatchStartsWith);
        QCOMPARE(items.size(), 1);
        r.orderList.setCurrentItem(items.first());
        r.handle([&r] { r.sequencer.openChosenOrder(); });
    }

    static void clickPosition(SequencingRig &r, int row)
    {
        r.positionList.setCurrentRow(row);
        r.handle([&r] { r.sequencer.goToChosenPosition(); });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_station.isValid(), qPrintable(m_station.error()));
        writeJobFolder(m_jobs.path());
        writeJobFile(m_badJob.path(), QStringLiteral("BAD"),
                     {QStringLiteral("BAD;6000;3210;1;4M1"), QStringLiteral("1;X1000;2;3")});
        writePicture(m_noJobs.path(), QStringLiteral("123456_01.png"), 1);
        // 0x98 is no character of the code page: the database refuses the
        // second label of the position.
        writeJobFile(
            m_refusedLabel.path(), QStringLiteral("R1"),
            {QStringLiteral("R1;6000;3210;1;4M1"), positionLine(QStringLiteral("R1"), 1, QStringLiteral("900"))});
        QFile refused(QDir(m_refusedLabel.path()).filePath(QStringLiteral("R1.txt")));
        QVERIFY(refused.open(QIODevice::Append));
        refused.write("\r\n*#\x98;b;c;d;e;f;g;h;i;j;k;l");
        refused.close();
        writePicture(m_refusedLabel.path(), QStringLiteral("R1_01.png"), 1);
        m_station.writeIni(QStringLiteral("[MAIN]\r\narm=1\r\nsmeschenie=0\r\npatch=") + m_jobs.path() +
                           QStringLiteral("\r\n"));
        m_database.connect(m_station.databasePath(), QStringLiteral("plumbfox7"));
        loadStationSettings(m_database, m_settings);
        QCOMPARE(m_settings.printStickers, true);
    }

    void nothingBeforeAJobIsChosen()
    {
        auto r = rig();
        r->handle([&r] { r->sequencer.stepToNextPosition(); });
        r->dialogChoice.clear();
        r->handle([&r] { r->jobs.chooseJobFolder(); });
        QCOMPARE(r->dialogFolders, QStringList{m_jobs.path()});
        QVERIFY(r->link.texts().isEmpty());
        QCOMPARE(r->orderList.count(), 0);
        QCOMPARE(r->messages.total(), 0);
    }

    void jobButtonImportsAndLoadsTheFirstOrder()
    {
        auto r = rig();
        r->dialogChoice = jobFile(QStringLiteral("123456"));
        r->watchTargetLabel();
        r->handle([&r] { r->jobs.chooseJobFolder(); });
        QCOMPARE(r->messages.errors, QStringList());

        const QList<StoredOrder> orders = readOrderList(m_database);
        QCOMPARE(orders.size(), 4);
        QCOMPARE(r->orderList.count(), 4);
        QCOMPARE(r->state.orderCount, 4);
        QCOMPARE(r->orderList.item(0)->text(),
                 QStringLiteral("123456") + QString(25, u' ') + QString::number(orders.first().id));
        QCOMPARE(r->orderList.currentRow(), 0);
        QCOMPARE(r->state.currentOrderId, QString::number(orders.first().id));
        QCOMPARE(r->state.currentOrderTag, QStringLiteral("123456"));
        QCOMPARE(r->state.jobFilePath, jobFile(QStringLiteral("123456")));

        QCOMPARE(r->positionList.count(), 10);
        QCOMPARE(r->state.positionCount, 10);
        QCOMPARE(r->positionList.item(1)->text(), QStringLiteral("02 1234,5"));
        QCOMPARE(r->positionList.item(9)->text(), QStringLiteral("10 3000"));
        QCOMPARE(r->positionList.currentRow(), 0);

        // The working download once, then the first position.
        QCOMPARE(r->link.texts(), QStringList({QStringLiteral("setZERO0"), QStringLiteral("setSpeed12500"),
                                               QStringLiteral("setAccel20000"), QStringLiteral("setjitter2")}) +
                                      positionCommands(QStringLiteral("2600")));
        // After a load the target is shown once it has been sent.
        QCOMPARE(r->labelAtFirstTarget, QStringLiteral("0000.0"));
        QCOMPARE(r->targetLength.text(), QStringLiteral("2600"));
        QCOMPARE(r->sheetLabel.text(), QStringLiteral("Лист: 6000X3210  4M1"));
        QCOMPARE(r->positionPicture.picture().width(), 101);
        QCOMPARE(r->state.currentPositionNum, QStringLiteral("1"));
        QVERIFY(!r->state.stickerCoordId.isEmpty());
        QCOMPARE(r->printer.printed, QStringList{r->state.stickerCoordId});
    }

    void nextAndClickShowTheTargetFirst()
    {
        auto r = importedRig();
        r->watchTargetLabel();
        r->handle([&r] { r->sequencer.stepToNextPosition(); });
        QCOMPARE(r->messages.errors, QStringList());
        QCOMPARE(r->positionList.currentRow(), 1);
        QCOMPARE(r->link.texts(), positionCommands(QStringLiteral("1234.5")));
        QCOMPARE(r->labelAtFirstTarget, QStringLiteral("1234,5"));
        QCOMPARE(r->sheetLabel.text(), QStringLiteral("Лист: 6000X3210 4M1"));
        QCOMPARE(r->positionPicture.picture().width(), 102);

        r->link.clear();
        r->watchTargetLabel();
        clickPosition(*r, 6);
        QCOMPARE(r->messages.errors, QStringList());
        QCOMPARE(r->link.texts(), positionCommands(QStringLiteral("1000")));
        QCOMPARE(r->labelAtFirstTarget, QStringLiteral("1000"));
        QCOMPARE(r->state.currentPositionNum, QStringLiteral("7"));
        QCOMPARE(r->positionPicture.picture().width(), 107);
        QCOMPARE(r->sheetLabel.text(), QStringLiteral("Лист: 6000X3210 4M1"));
        QCOMPARE(r->printer.printed.size(), 2);
    }

    void nextAtTheLastPositionDoesNothing()
    {
        auto r = importedRig();
        clickPosition(*r, 9);
        const QString sheet = r->sheetLabel.text();
        r->link.clear();
        r->handle([&r] { r->sequencer.stepToNextPosition(); });
        QVERIFY(r->link.texts().isEmpty());
        QCOMPARE(r->positionList.currentRow(), 9);
        QCOMPARE(r->targetLength.text(), QStringLiteral("3000"));
        QCOMPARE(r->sheetLabel.text(), sheet);
    }

    void printingNeedsTheSettingAndALabelRow()
    {
        auto r = importedRig();
        clickPosition(*r, 2); // position 3 has no label row
        QCOMPARE(r->state.stickerCoordId, QString());
        QVERIFY(r->printer.printed.isEmpty());

        clickPosition(*r, 4); // two label rows, one position
        QCOMPARE(r->printer.printed.size(), 1);

        r->settings.printStickers = false;
        clickPosition(*r, 5);
        QVERIFY(!r->state.stickerCoordId.isEmpty());
        QCOMPARE(r->printer.printed.size(), 1);
        QCOMPARE(r->messages.errors, QStringList());
    }

    void missingPictureStillMovesTheStop()
    {
        auto r = importedRig();
        const QString sheet = r->sheetLabel.text();
        const QString sticker = r->state.stickerCoordId;
        clickPosition(*r, 3);
        QCOMPARE(r->messages.errors.size(), 1);
        QVERIFY2(r->messages.errors.first().contains(QStringLiteral("123456_04.png")),
                 qPrintable(r->messages.errors.first()));
        QCOMPARE(r->link.texts(), positionCommands(QStringLiteral("850")));
        QCOMPARE(r->targetLength.text(), QStringLiteral("850"));
        QCOMPARE(r->sheetLabel.text(), sheet);
        QCOMPARE(r->state.stickerCoordId, sticker);
        QVERIFY(r->printer.printed.isEmpty());
    }

    void orderWithoutPositionsChangesNothingShown()
    {
        auto r = importedRig();
        const QString sheet = r->sheetLabel.text();
        const QString comment = r->state.orderComment;
        chooseOrder(*r, QStringLiteral("EMPTY1"));
        QCOMPARE(r->messages.errors, QStringList());
        QCOMPARE(r->state.currentOrderTag, QStringLiteral("EMPTY1"));
        QCOMPARE(r->positionList.count(), 0);
        QCOMPARE(r->state.positionCount, 0);
        QVERIFY(r->link.texts().isEmpty());
        QCOMPARE(r->targetLength.text(), QStringLiteral("2600"));
        QCOMPARE(r->sheetLabel.text(), sheet);
        QCOMPARE(r->state.orderComment, comment);
        QCOMPARE(r->positionPicture.picture().width(), 101);
        r->handle([&r] { r->sequencer.stepToNextPosition(); });
        QVERIFY(r->link.texts().isEmpty());
    }

    void shortCommentStopsBeforeTheSticker()
    {
        auto r = importedRig();
        chooseOrder(*r, QStringLiteral("SHORT"));
        QCOMPARE(r->messages.errors.size(), 1);
        QCOMPARE(r->link.texts(), positionCommands(QStringLiteral("900")));
        QCOMPARE(r->positionPicture.picture().width(), 101);
        QVERIFY(r->printer.printed.isEmpty());
        QCOMPARE(r->state.positionCount, 1);
    }

    void badOrderIdLeavesAnEmptyList()
    {
        auto r = importedRig();
        r->handle([&r] { r->sequencer.LoadOrderPositions(QStringLiteral("12a")); });
        QCOMPARE(r->messages.errors.size(), 1);
        QCOMPARE(r->positionList.count(), 0);
        QCOMPARE(r->state.positionCount, 10);
        // Next on the emptied list has nothing to go to.
        r->handle([&r] { r->sequencer.stepToNextPosition(); });
        QCOMPARE(r->messages.errors.size(), 1);
        QVERIFY(r->link.texts().isEmpty());
    }

    void refusedTargetStillRaisesTheStop()
    {
        auto r = importedRig();
        r->settings.maxLengthMm = QStringLiteral("1000");
        clickPosition(*r, 0);
        QCOMPARE(r->messages.errorChoices.size(), 2);
        QCOMPARE(r->link.texts(), QStringList(4, QStringLiteral("UPOR1")));
        QCOMPARE(r->messages.errors, QStringList());
        QCOMPARE(r->printer.printed.size(), 1);
    }

    void longNamesAndHundredsOfPositions()
    {
        auto r = importedRig();
        chooseOrder(*r, QStringLiteral("ABCDEFGH"));
        QCOMPARE(r->messages.errors, QStringList());
        const QList<StoredOrder> orders = readOrderList(m_database);
        QCOMPARE(r->state.currentOrderId, QString::number(orders.at(1).id));
        QCOMPARE(r->state.currentOrderTag, QStringLiteral("ABCDEF"));
        QCOMPARE(r->positionList.count(), 101);
        QCOMPARE(r->positionList.item(99)->text(), QStringLiteral("100 400"));

        clickPosition(*r, 99);
        QCOMPARE(r->messages.errors, QStringList());
        QCOMPARE(r->state.currentPositionNum, QStringLiteral("100"));
        QCOMPARE(r->positionPicture.picture().width(), 200);
        QCOMPARE(r->printer.printed.size(), 2);

        r->link.clear();
        r->handle([&r] { r->sequencer.stepToNextPosition(); });
        QCOMPARE(r->messages.errors, QStringList());
        QCOMPARE(r->link.texts(), positionCommands(QStringLiteral("401")));
        QCOMPARE(r->positionPicture.picture().width(), 201);

        r->link.clear();
        r->handle([&r] { r->sequencer.stepToNextPosition(); });
        QVERIFY(r->link.texts().isEmpty());
    }

    // Requests that come inside the pauses of the run that makes position 2
    // current: "next" (the operator's button), "cut" (the machine's advance
    // after a cut) or the number of the position the operator clicks. The run
    // itself was started by one of the three. Every cut moves on once, a Next
    // never doubles one, and the operator's choice counts last.
    void requestsDuringAPositionRun_data()
    {
        QTest::addColumn<QString>("startedBy");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("positionsAfter");
        const QString next = QStringLiteral("next");
        const QString cut = QStringLiteral("cut");
        const QString click = QStringLiteral("2");
        QTest::newRow("a cut during the machine's advance is a cut of its own")
            << cut << QStringList{cut} << QStringList{QStringLiteral("3")};
        QTest::newRow("the operator's Next meets the machine's advance") << cut << QStringList{next} << QStringList();
        QTest::newRow("the machine's advance meets the operator's Next") << next << QStringList{cut} << QStringList();
        QTest::newRow("Next pressed twice") << next << QStringList{next} << QStringList();
        QTest::newRow("a cut after the operator's Next still counts")
            << cut << QStringList{next, cut} << QStringList{QStringLiteral("3")};
        QTest::newRow("a click takes the place of a waiting advance")
            << cut << QStringList{cut, QStringLiteral("6")} << QStringList{QStringLiteral("6")};
        QTest::newRow("the last click counts")
            << next << QStringList{QStringLiteral("6"), QStringLiteral("8")} << QStringList{QStringLiteral("8")};
        QTest::newRow("Next waits for a clicked position")
            << click << QStringList{next} << QStringList{QStringLiteral("3")};
        QTest::newRow("Next and the machine's advance meet while a click is sent")
            << click << QStringList{next, cut} << QStringList{QStringLiteral("3")};
    }
    void requestsDuringAPositionRun()
    {
        QFETCH(QString, startedBy);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, positionsAfter);
        auto r = importedRig();
        const auto request = [&r](const QString &what) {
            if (what == QStringLiteral("next"))
                r->handle([&r] { r->sequencer.stepToNextPosition(); });
            else if (what == QStringLiteral("cut"))
                r->handle([&r] { r->sequencer.advanceAfterCut(); });
            else
                clickPosition(*r, what.toInt() - 1);
        };
        bool requested = false;
        r->link.onWrite = [&](const QString &text) {
            if (requested || !text.startsWith(QStringLiteral("setPos")))
                return;
            requested = true;
            QTimer::singleShot(0, [&request, requests] {
                for (const QString &what : requests)
                    request(what);
            });
        };
        request(startedBy);
        QVERIFY(requested);
        QCOMPARE(r->state.currentPositionNum, QStringLiteral("2"));

        QStringList sent = positionCommands(Targets123456.at(1));
        for (const QString &position : positionsAfter)
            sent += positionCommands(Targets123456.at(position.toInt() - 1));
        // Nothing else is still waiting to run.
        m_clock.advance(200);
        QCOMPARE(r->link.texts(), sent);
        const QString last = positionsAfter.isEmpty() ? QStringLiteral("2") : positionsAfter.last();
        QCOMPARE(r->state.currentPositionNum, last);
        QCOMPARE(r->positionList.currentRow(), last.toInt() - 1);
        QCOMPARE(r->messages.errors, QStringList());
    }

    // Neither a cancel nor a failed import touches the stored job, the lists
    // or the operator's place in the job; nothing is sent or printed.
    void jobButtonWithoutANewJobChangesNothing_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("error");
        QTest::newRow("cancel") << QString() << QString();
        QTest::newRow("a file that does not parse")
            << QDir(m_badJob.path()).filePath(QStringLiteral("BAD.txt")) << QStringLiteral("Job file BAD.txt, line 2");
        QTest::newRow("a folder without job files")
            << QDir(m_noJobs.path()).filePath(QStringLiteral("123456_01.png")) << QStringLiteral("нет файлов заданий");
    }

    void jobButtonWithoutANewJobChangesNothing()
    {
        QFETCH(QString, choice);
        QFETCH(QString, error);
        auto r = importedRig();
        r->handle([&r] { r->sequencer.stepToNextPosition(); });
        r->link.clear();
        r->printer.printed.clear();
        QStringList entries;
        for (int row = 0; row < r->orderList.count(); ++row)
            entries << r->orderList.item(row)->text();
        const QString orderId = r->state.currentOrderId;
        const QList<StoredOrder> stored = readOrderList(m_database);

        r->dialogChoice = choice;
        r->handle([&r] { r->jobs.chooseJobFolder(); });
        if (error.isEmpty()) {
            QCOMPARE(r->messages.errors, QStringList());
        } else {
            QCOMPARE(r->messages.errors.size(), 1);
            QVERIFY2(r->messages.errors.first().contains(error), qPrintable(r->messages.errors.first()));
        }
        QVERIFY(r->link.texts().isEmpty());
        QVERIFY(r->printer.printed.isEmpty());
        QCOMPARE(r->state.jobFilePath, jobFile(QStringLiteral("123456")));
        QCOMPARE(r->state.currentOrderId, orderId);
        QCOMPARE(r->orderList.count(), entries.size());
        for (int row = 0; row < r->orderList.count(); ++row)
            QCOMPARE(r->orderList.item(row)->text(), entries.at(row));
        QCOMPARE(r->positionList.count(), 10);
        QCOMPARE(r->positionList.currentRow(), 1);
        QCOMPARE(r->state.currentPositionNum, QStringLiteral("2"));
        const QList<StoredOrder> after = readOrderList(m_database);
        QCOMPARE(after.size(), stored.size());
        for (qsizetype i = 0; i < after.size(); ++i)
            QCOMPARE(after.at(i).id, stored.at(i).id);
    }

    void refusedLabelsAreToldBeforeTheFirstPositionMoves()
    {
        auto r = rig();
        qsizetype messagesAtFirstTarget = -1;
        r->link.onWrite = [&r, &messagesAtFirstTarget](const QString &text) {
            if (text.startsWith(QStringLiteral("setPos")) && messagesAtFirstTarget < 0)
                messagesAtFirstTarget = r->messages.messages.size();
        };
        r->dialogChoice = QDir(m_refusedLabel.path()).filePath(QStringLiteral("R1.txt"));
        r->handle([&r] { r->jobs.chooseJobFolder(); });
        QCOMPARE(r->messages.errors, QStringList());
        QCOMPARE(r->messages.messages, QStringList{QStringLiteral("Задание загружено, но база данных не приняла "
                                                                  "этикеток: 1; их строки «error--» в журнале.")});
        QCOMPARE(messagesAtFirstTarget, 1);
        QCOMPARE(r->positionList.count(), 1);
        QCOMPARE(r->printer.printed.size(), 1);
    }
};

QTEST_MAIN(OrderSequencerTest)
#include "tst_order_sequencer.moc"
