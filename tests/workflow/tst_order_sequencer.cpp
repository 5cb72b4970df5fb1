/*
 * Runs the order sequencer in a rig with a recorded link, a recorded printer and a real station
 * database, and checks what requests of the operator and the saw do to the line, the shown target,
 * the sheet text, the picture and the stickers. initTestCase() writes the job folders and loads
 * the settings once, and the tests then share that database. Most tests start from importedRig(),
 * which imports the job again and clears the records, so they see only what their own steps cause.
 * Commands are compared as whole lists, so a write too many fails as surely as a missing one.
 */
#include "controller/axis_units.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "jobs/job_import.h"
#include "sequencing_rig.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"
#include "workflow/position_texts.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

const QString Customer = QStringLiteral("ООО «Стекло»");

// A position line of a job file; with labelled, one label row for it.
QString positionLine(const QString &order, int num, const QString &k1, bool labelled = true)
{
    // For order 123456, number 2 and k1 1234.5 the line starts "1;X1234.5;915;1;0;2*A2", and the
    // label row goes on with "#1234.5;915;123456;2;" and the customer.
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
    // QVERIFY returns from this helper only: the test is marked as failed, but the caller goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QStringEncoder encoder("windows-1251");
    // No line break follows the last line, so whoever appends to the file has to write one first.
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
    // The 6000, 3210 and 4M1 of this header come back in the sheet text as "6000X3210" and "4M1",
    // which the tests compare literally.
    QStringList lines{QStringLiteral("123456;6000;3210;1;4M1;") + Customer};
    for (int num = 1; num <= Targets123456.size(); ++num) {
        lines << positionLine(QStringLiteral("123456"), num, Targets123456.at(num - 1), num != 3);
        // The second label row of position 5. Printing is counted per position, so the two rows
        // must still give one sticker.
        if (num == 5)
            lines << QStringLiteral("*#2250;915;123456;5;второй;;;;;;;");
        // Picture names carry the number with at least two digits: 123456_01.png up to
        // 123456_10.png.
        if (num != 4)
            writePicture(folder, QStringLiteral("123456_%1.png").arg(num, 2, 10, QLatin1Char('0')), num);
    }
    writeJobFile(folder, QStringLiteral("123456"), lines);

    // A name longer than the list shows and more positions than two digits hold.
    lines = QStringList{QStringLiteral("ABCDEFGH;6000;3210;1;6M1;") + Customer};
    // Targets run from 301 to 401 mm, so position 100 goes to 400 and position 101 to 401.
    for (int num = 1; num <= 101; ++num)
        lines << positionLine(QStringLiteral("ABCDEFGH"), num, QString::number(300 + num));
    writeJobFile(folder, QStringLiteral("ABCDEFGH"), lines);
    // Only the positions that the tests visit get a picture. The job file has the full name, while
    // the picture names begin with its first six characters, the same text the session gives as
    // the order's tag.
    for (int num : {1, 100, 101})
        writePicture(folder,
                     QStringLiteral("ABCDEF_") + (num < 100 ? QStringLiteral("01") : QString::number(num)) +
                         QStringLiteral(".png"),
                     num);

    // A header with no position line under it: an order that can be chosen but has nothing to
    // send.
    writeJobFile(folder, QStringLiteral("EMPTY1"), {QStringLiteral("EMPTY1;6000;3210;1;4M1")});

    // The header ends after three fields where the other jobs have at least five. The position can
    // still be sent, but its display cannot be completed.
    writeJobFile(folder, QStringLiteral("SHORT"),
                 {QStringLiteral("SHORT;6000;3210"), positionLine(QStringLiteral("SHORT"), 1, QStringLiteral("900"))});
    writePicture(folder, QStringLiteral("SHORT_01.png"), 1);
}

QStringList repeated(const QStringList &commands, int times)
{
    // Repeats each command in its place instead of the whole list: a and b taken twice give a, a,
    // b, b, the order in which guarded sends reach the line.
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
        // On the heap, so the rig keeps its address when importedRig() passes it on and callbacks
        // that refer to it stay valid.
        return std::make_unique<SequencingRig>(m_station.dir(), m_database, m_settings);
    }

    // A rig with the test job imported by the job button, the first order
    // loaded and the line record cleared.
    std::unique_ptr<SequencingRig> importedRig()
    {
        auto r = rig();
        r->dialogChoice = jobFile(QStringLiteral("123456"));
        r->pressJobButton();
        // The load has already sent the working download and position 1 and printed a sticker.
        // With both records cleared, a test counts from zero and expects no download in front of
        // its own positions.
        r->link.clear();
        r->printer.printed.clear();
        return r;
    }

    QString setPos(const QString &mm) const
    {
        // Takes the conversion from the controller code, so the tests check which target goes out
        // and not how millimetres become pulses.
        return QStringLiteral("setPos") + mmToPulses(m_settings, QString(mm).toDouble());
    }

    // The four writes of one position: the target twice and the stop up twice,
    // each through the guarded send (twice on the line).
    QStringList positionCommands(const QString &mm) const { return repeated({setPos(mm), QStringLiteral("UPOR1")}, 4); }

    static void chooseOrder(SequencingRig &r, const QString &name)
    {
        // The order is looked up by name, because openOrder() takes an index into the session's
        // list and the tests should not depend on how that list is sorted.
        const QList<StoredOrder> &orders = r.workflow.session.orders();
        const auto chosen = std::find_if(orders.cbegin(), orders.cend(),
                                         [&name](const StoredOrder &order) { return order.name == name; });
        // Leaves the helper before the end iterator could be turned into an index.
        QVERIFY(chosen != orders.cend());
        const int index = int(chosen - orders.cbegin());
        r.handle([&r, index] { r.workflow.sequencer.openOrder(index); });
    }

    static void clickPosition(SequencingRig &r, int row)
    {
        // The row counts from 0 and position numbers from 1, so row 6 is position 7.
        r.handle([&r, row] { r.workflow.sequencer.goToPosition(row); });
    }

    // The number of the current position; 0 when none is current.
    static int currentNum(const SequencingRig &r)
    {
        const std::optional<OrderPosition> current = r.workflow.session.currentPosition();
        // Position numbers start at 1, which leaves 0 free to mean that none is current.
        return current ? current->num : 0;
    }

    // The position list's entry of the chosen order's position at index.
    static QString positionEntry(const SequencingRig &r, int index)
    {
        const OrderPosition &position = r.workflow.session.positions().at(index);
        return positionEntryText(position.num, position.targetMm);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_station.isValid(), qPrintable(m_station.error()));
        writeJobFolder(m_jobs.path());
        writeJobFile(m_badJob.path(), QStringLiteral("BAD"),
                     {QStringLiteral("BAD;6000;3210;1;4M1"), QStringLiteral("1;X1000;2;3")});
        // A folder with a picture but no job file, for the import that finds nothing to read.
        writePicture(m_noJobs.path(), QStringLiteral("123456_01.png"), 1);
        // 0x98 is no character of the code page: the database refuses the
        // second label of the position.
        writeJobFile(
            m_refusedLabel.path(), QStringLiteral("R1"),
            {QStringLiteral("R1;6000;3210;1;4M1"), positionLine(QStringLiteral("R1"), 1, QStringLiteral("900"))});
        QFile refused(QDir(m_refusedLabel.path()).filePath(QStringLiteral("R1.txt")));
        QVERIFY(refused.open(QIODevice::Append));
        // Raw bytes, since the byte has no character to give the encoder. The leading line break
        // ends the line that writeJobFile() left open, and the semicolon ends the hex escape,
        // which would swallow a following hex digit.
        refused.write("\r\n*#\x98;b;c;d;e;f;g;h;i;j;k;l");
        refused.close();
        writePicture(m_refusedLabel.path(), QStringLiteral("R1_01.png"), 1);
        // The folder given as patch is the one the job dialog is expected to open in.
        m_station.writeIni(QStringLiteral("[MAIN]\r\narm=1\r\nsmeschenie=0\r\npatch=") + m_jobs.path() +
                           QStringLiteral("\r\n"));
        m_database.connect(m_station.databasePath());
        // Needs the connection made just before; the settings read here are handed to every rig.
        loadStationSettings(m_database, m_settings);
        // The sticker counts in the tests below rest on printing being switched on from the start.
        QCOMPARE(m_settings.printStickers, true);
    }

    void nothingBeforeAJobIsChosen()
    {
        auto r = rig();
        // Next with no order loaded must pass without a command and without a message.
        r->handle([&r] { r->workflow.sequencer.stepToNextPosition(); });
        // An empty choice is how the rig's dialog reports a cancel.
        r->dialogChoice.clear();
        r->pressJobButton();
        QCOMPARE(r->dialogFolders, QStringList{m_jobs.path()});
        QVERIFY(r->link.texts().isEmpty());
        QVERIFY(r->workflow.session.orders().isEmpty());
        QCOMPARE(r->messages.total(), 0);
    }

    void jobButtonImportsAndLoadsTheFirstOrder()
    {
        auto r = rig();
        r->dialogChoice = jobFile(QStringLiteral("123456"));
        // Set before the press, because the target of interest is the one shown at the moment of
        // the first send.
        r->watchShownTarget();
        r->pressJobButton();
        QCOMPARE(r->messages.errors, QStringList());

        const OrderSession &session = r->workflow.session;
        const QList<StoredOrder> orders = readOrderList(m_database);
        // One file was chosen, but all four job files of its folder are imported; the chosen one
        // is then the loaded order.
        QCOMPARE(orders.size(), 4);
        QCOMPARE(session.orders().size(), 4);
        QCOMPARE(session.orders().first().name, QStringLiteral("123456"));
        QCOMPARE(session.orders().first().id, orders.first().id);
        QCOMPARE(session.chosenOrderIndex(), 0);
        QCOMPARE(session.order().id, orders.first().id);
        QCOMPARE(session.orderTag(), QStringLiteral("123456"));
        QCOMPARE(session.jobFile(), jobFile(QStringLiteral("123456")));

        QCOMPARE(session.positions().size(), 10);
        QCOMPARE(positionEntry(*r, 1), QStringLiteral("02 1234,5"));
        QCOMPARE(positionEntry(*r, 9), QStringLiteral("10 3000"));
        QCOMPARE(session.currentIndex(), 0);

        // The working download once, then the first position.
        QCOMPARE(r->link.texts(), QStringList({QStringLiteral("setZERO0"), QStringLiteral("setSpeed12500"),
                                               QStringLiteral("setAccel20000"), QStringLiteral("setjitter2")}) +
                                      positionCommands(QStringLiteral("2600")));
        // After a load the target is shown once it has been sent.
        QVERIFY(r->targetShownAtFirstSend);
        // Still 0 while the first command goes out and 2600 afterwards. Next and a click do it the
        // other way round, as the next test shows.
        QCOMPARE(double(*r->targetShownAtFirstSend), 0.0);
        QCOMPARE(double(session.shownTarget()), 2600.0);
        // After a load the text has two spaces before 4M1, after Next or a click only one. Both
        // forms are compared exactly, so a change to either shows up here.
        QCOMPARE(r->sheet, QStringLiteral("Лист: 6000X3210  4M1"));
        // The picture's width tells its position: 101 is position 1.
        QCOMPARE(r->picture.width(), 101);
        QCOMPARE(currentNum(*r), 1);
        QVERIFY(!r->workflow.sequencer.currentSticker().isEmpty());
        QCOMPARE(r->printer.printed, QStringList{r->workflow.sequencer.currentSticker()});
    }

    void nextAndClickShowTheTargetFirst()
    {
        auto r = importedRig();
        r->watchShownTarget();
        r->handle([&r] { r->workflow.sequencer.stepToNextPosition(); });
        QCOMPARE(r->messages.errors, QStringList());
        QCOMPARE(r->workflow.session.currentIndex(), 1);
        // Four target writes and four stop-up writes with no download in front, since the import
        // has already put the working speeds into the controller.
        QCOMPARE(r->link.texts(), positionCommands(QStringLiteral("1234.5")));
        QVERIFY(r->targetShownAtFirstSend);
        QCOMPARE(double(*r->targetShownAtFirstSend), 1234.5);
        QCOMPARE(r->sheet, QStringLiteral("Лист: 6000X3210 4M1"));
        QCOMPARE(r->picture.width(), 102);

        r->link.clear();
        // Watched anew, so that the value checked below belongs to the click and not to the Next
        // before it.
        r->watchShownTarget();
        clickPosition(*r, 6);
        QCOMPARE(r->messages.errors, QStringList());
        QCOMPARE(r->link.texts(), positionCommands(QStringLiteral("1000")));
        QVERIFY(r->targetShownAtFirstSend);
        QCOMPARE(double(*r->targetShownAtFirstSend), 1000.0);
        QCOMPARE(currentNum(*r), 7);
        QCOMPARE(r->picture.width(), 107);
        QCOMPARE(r->sheet, QStringLiteral("Лист: 6000X3210 4M1"));
        // One sticker for Next and one for the click; the sticker of the load was cleared by
        // importedRig().
        QCOMPARE(r->printer.printed.size(), 2);
    }

    void nextAtTheLastPositionDoesNothing()
    {
        auto r = importedRig();
        // Row 9 is position 10, the last one of the order.
        clickPosition(*r, 9);
        const QString sheet = r->sheet;
        r->link.clear();
        r->handle([&r] { r->workflow.sequencer.stepToNextPosition(); });
        QVERIFY(r->link.texts().isEmpty());
        QCOMPARE(r->workflow.session.currentIndex(), 9);
        QCOMPARE(double(r->workflow.session.shownTarget()), 3000.0);
        QCOMPARE(r->sheet, sheet);
    }

    void printingNeedsTheSettingAndALabelRow()
    {
        auto r = importedRig();
        clickPosition(*r, 2); // position 3 has no label row
        QCOMPARE(r->workflow.sequencer.currentSticker(), QString());
        QVERIFY(r->printer.printed.isEmpty());

        clickPosition(*r, 4); // two label rows, one position
        QCOMPARE(r->printer.printed.size(), 1);

        // Switches off the printing alone: the sticker of position 6 is still prepared, but the
        // count stays at the one printed for position 5. The change must stay within this rig, as
        // later tests expect stickers again.
        r->settings.printStickers = false;
        clickPosition(*r, 5);
        QVERIFY(!r->workflow.sequencer.currentSticker().isEmpty());
        QCOMPARE(r->printer.printed.size(), 1);
        QCOMPARE(r->messages.errors, QStringList());
    }

    void missingPictureStillMovesTheStop()
    {
        auto r = importedRig();
        // The text and the sticker of position 1, kept to show below that position 4 has replaced
        // neither.
        const QString sheet = r->sheet;
        const QString sticker = r->workflow.sequencer.currentSticker();
        clickPosition(*r, 3);
        // One notice for the operator, not an error box at every position.
        QCOMPARE(r->messages.errors, QStringList());
        QCOMPARE(r->shownIncomplete.size(), 1);
        QVERIFY2(r->shownIncomplete.first().contains(QStringLiteral("123456_04.png")),
                 qPrintable(r->shownIncomplete.first()));
        // The full set of writes goes out: a gap in the display must not hold back the stop.
        QCOMPARE(r->link.texts(), positionCommands(QStringLiteral("850")));
        QCOMPARE(double(r->workflow.session.shownTarget()), 850.0);
        // This comparison can tell the difference: a click writes the text with one space before
        // 4M1, and the text left by the load has two.
        QCOMPARE(r->sheet, sheet);
        // No picture rather than the last position's.
        QVERIFY(r->picture.isNull());
        // The sticker remains that of position 1, yet nothing is printed, so position 4 does not
        // get another position's label.
        QCOMPARE(r->workflow.sequencer.currentSticker(), sticker);
        QVERIFY(r->printer.printed.isEmpty());
        // The next position with its picture is shown whole again.
        clickPosition(*r, 4);
        QCOMPARE(r->shownIncomplete, QStringList());
        QCOMPARE(r->messages.errors, QStringList());
    }

    void orderWithoutPositionsChangesNothingShown()
    {
        auto r = importedRig();
        const QString sheet = r->sheet;
        const QString comment = r->workflow.session.order().comment;
        chooseOrder(*r, QStringLiteral("EMPTY1"));
        QCOMPARE(r->messages.errors, QStringList());
        // The choice itself counts: tag, position list and index now belong to EMPTY1. What is
        // displayed, from the target to the picture, remains from the order before.
        QCOMPARE(r->workflow.session.orderTag(), QStringLiteral("EMPTY1"));
        QVERIFY(r->workflow.session.positions().isEmpty());
        QCOMPARE(r->workflow.session.currentIndex(), -1);
        QVERIFY(r->link.texts().isEmpty());
        QCOMPARE(double(r->workflow.session.shownTarget()), 2600.0);
        QCOMPARE(r->sheet, sheet);
        QCOMPARE(r->workflow.session.order().comment, comment);
        QCOMPARE(r->picture.width(), 101);
        // With no positions and the index at -1 there is nothing to step to, and Next must stay
        // silent.
        r->handle([&r] { r->workflow.sequencer.stepToNextPosition(); });
        QVERIFY(r->link.texts().isEmpty());
    }

    void shortCommentStopsBeforeTheSticker()
    {
        auto r = importedRig();
        chooseOrder(*r, QStringLiteral("SHORT"));
        QCOMPARE(r->messages.errors, QStringList());
        // The short header is told as an incomplete display and not as an error. The target and
        // the stop go out as usual, but no sticker is printed.
        QCOMPARE(r->shownIncomplete.size(), 1);
        QCOMPARE(r->link.texts(), positionCommands(QStringLiteral("900")));
        QCOMPARE(r->picture.width(), 101);
        QVERIFY(r->printer.printed.isEmpty());
        QCOMPARE(r->workflow.session.positions().size(), 1);
    }

    // A choice outside the lists fails before anything changes.
    void choiceOutsideTheListsChangesNothing()
    {
        auto r = importedRig();
        const int orders = int(r->workflow.session.orders().size());
        r->handle([&r, orders] { r->workflow.sequencer.openOrder(orders); });
        r->handle([&r] { r->workflow.sequencer.goToPosition(10); });
        // The messages count rows from 1 as the operator does: index 10 is reported as row 11, and
        // the order index one past the end as the list's size plus 1.
        QCOMPARE(
            r->messages.errors,
            (QStringList{QStringLiteral("В списке нет строки %1. Выберите заказ или позицию ещё раз.").arg(orders + 1),
                         QStringLiteral("В списке нет строки 11. Выберите заказ или позицию ещё раз.")}));
        QVERIFY(r->link.texts().isEmpty());
        QVERIFY(r->printer.printed.isEmpty());
        // Both the chosen order and the current position are as the import left them, so a wrong
        // index is refused before the session is touched.
        QCOMPARE(r->workflow.session.chosenOrderIndex(), 0);
        QCOMPARE(r->workflow.session.positions().size(), 10);
        QCOMPARE(r->workflow.session.currentIndex(), 0);
    }

    void refusedTargetStillRaisesTheStop()
    {
        auto r = importedRig();
        // Position 1 needs 2600 mm, so a limit of 1000 refuses it. The limit must not reach the
        // shared settings: later tests send 1234.5 mm.
        r->settings.maxLengthMm = QStringLiteral("1000");
        clickPosition(*r, 0);
        // The target is sent twice by the sequence and each send is refused on its own, hence two
        // errors. The two stop-up sends still go out, each written twice, which makes four UPOR1.
        QCOMPARE(r->messages.errors.size(), 2);
        QCOMPARE(r->link.texts(), QStringList(4, QStringLiteral("UPOR1")));
        QCOMPARE(r->printer.printed.size(), 1);
    }

    // The line goes away while a position is sent and the operator's Next
    // waits behind it: the Next goes with the line, and once the port is
    // back the operator's next choice goes out.
    void aRequestWaitingWhenTheLineGoesIsLetGo()
    {
        auto r = importedRig();
        // Drops the link during the first target write, while the rest of the sequence and the
        // waiting Next are still to come.
        r->link.onWrite = [&r](const QString &text) {
            if (text.startsWith(QStringLiteral("setPos")))
                r->link.loseLink(QStringLiteral("unplugged"));
        };
        // Both requests are made in one go, before the scheduler is allowed to settle, so that the
        // Next has a running position to wait for.
        runGuarded(r->messages, [&r] {
            r->workflow.sequencer.goToPosition(1);
            r->workflow.sequencer.stepToNextPosition();
        });
        QVERIFY(settleScheduler(r->scheduler));
        // Only the write that lost the link is on record: neither its repeat, nor the stop, nor
        // the waiting Next followed.
        QCOMPARE(r->link.texts(), QStringList{setPos(Targets123456.at(1))});
        QVERIFY(!r->workflow.sequencer.positionRunning());
        QCOMPARE(r->messages.total(), 0);

        // Without this the next target write would drop the link again.
        r->link.onWrite = {};
        r->link.clear();
        r->link.setOpen(true);
        clickPosition(*r, 4);
        QCOMPARE(r->messages.errors, QStringList());
        // Only position 5 is sent. A Next that had survived the loss would show up here as writes
        // of another position.
        QCOMPARE(r->link.texts(), positionCommands(Targets123456.at(4)));
        QCOMPARE(currentNum(*r), 5);
    }

    void longNamesAndHundredsOfPositions()
    {
        auto r = importedRig();
        chooseOrder(*r, QStringLiteral("ABCDEFGH"));
        QCOMPARE(r->messages.errors, QStringList());
        const QList<StoredOrder> orders = readOrderList(m_database);
        QCOMPARE(r->workflow.session.order().id, orders.at(1).id);
        // The tag keeps six characters of the eight-letter name, in line with the picture names of
        // this order.
        QCOMPARE(r->workflow.session.orderTag(), QStringLiteral("ABCDEF"));
        QCOMPARE(r->workflow.session.positions().size(), 101);
        // Index 99 is position 100 with target 300 + 100; the number takes three digits where the
        // smaller ones are padded to two.
        QCOMPARE(positionEntry(*r, 99), QStringLiteral("100 400"));

        clickPosition(*r, 99);
        QCOMPARE(r->messages.errors, QStringList());
        QCOMPARE(currentNum(*r), 100);
        QCOMPARE(r->picture.width(), 200);
        // Position 1 was printed when the order was opened and position 100 on the click.
        QCOMPARE(r->printer.printed.size(), 2);

        r->link.clear();
        r->handle([&r] { r->workflow.sequencer.stepToNextPosition(); });
        QCOMPARE(r->messages.errors, QStringList());
        QCOMPARE(r->link.texts(), positionCommands(QStringLiteral("401")));
        QCOMPARE(r->picture.width(), 201);

        r->link.clear();
        // Position 101 is the last one, so this Next has nowhere to go and sends nothing.
        r->handle([&r] { r->workflow.sequencer.stepToNextPosition(); });
        QVERIFY(r->link.texts().isEmpty());
    }

    // Requests made while the sequence that makes position 2 current plays
    // (in its first pause): "next" (the operator's button), "cut" (the
    // machine's advance after the piece of the current position was cut) or
    // the number of the position the operator clicks. The sequence itself was
    // started by one of the three. Every cut moves on once, a Next never
    // doubles one, and the operator's choice counts last.
    void requestsWhileAPositionRunPlays_data()
    {
        QTest::addColumn<QString>("startedBy");
        QTest::addColumn<QStringList>("requests");
        // The numbers of the positions sent after position 2, in order. An empty list means that
        // the requests merged into the move already playing and the station stays at position 2.
        QTest::addColumn<QStringList>("positionsAfter");
        const QString next = QStringLiteral("next");
        const QString cut = QStringLiteral("cut");
        const QString click = QStringLiteral("2");
        // Position 2 is already current when the second cut comes, so that cut belongs to position
        // 2 and leads on to position 3.
        QTest::newRow("a cut during the machine's advance is a cut of its own")
            << cut << QStringList{cut} << QStringList{QStringLiteral("3")};
        QTest::newRow("the operator's Next meets the machine's advance") << cut << QStringList{next} << QStringList();
        QTest::newRow("the machine's advance meets the operator's Next") << next << QStringList{cut} << QStringList();
        QTest::newRow("Next pressed twice") << next << QStringList{next} << QStringList();
        // The Next merges with the advance being played, but the cut after it is a new one: a
        // single step to position 3, not two.
        QTest::newRow("a cut after the operator's Next still counts")
            << cut << QStringList{next, cut} << QStringList{QStringLiteral("3")};
        // The waiting cut would have led to position 3. The click replaces it, so position 6
        // follows position 2 directly.
        QTest::newRow("a click takes the place of a waiting advance")
            << cut << QStringList{cut, QStringLiteral("6")} << QStringList{QStringLiteral("6")};
        QTest::newRow("the last click counts")
            << next << QStringList{QStringLiteral("6"), QStringLiteral("8")} << QStringList{QStringLiteral("8")};
        // A click names a position, so a Next after it is a step of its own and is kept until the
        // click has been sent.
        QTest::newRow("Next waits for a clicked position")
            << click << QStringList{next} << QStringList{QStringLiteral("3")};
        // Both ask to leave position 2, so together they make one step to position 3 and not two
        // steps to position 4.
        QTest::newRow("Next and the machine's advance meet while a click is sent")
            << click << QStringList{next, cut} << QStringList{QStringLiteral("3")};
        QTest::newRow("a click waits for the machine's advance")
            << cut << QStringList{QStringLiteral("6")} << QStringList{QStringLiteral("6")};
    }
    void requestsWhileAPositionRunPlays()
    {
        QFETCH(QString, startedBy);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, positionsAfter);
        auto r = importedRig();
        // Each request as the main window hands it on; the test lets the
        // clock run only once all of them are made.
        const auto request = [&r](const QString &what) {
            // Only starts or queues the request. Settling here would let the running position
            // finish before the next request is made, and nothing would overlap.
            runGuarded(r->messages, [&r, &what] {
                if (what == QStringLiteral("next"))
                    r->workflow.sequencer.stepToNextPosition();
                else if (what == QStringLiteral("cut"))
                    r->workflow.sequencer.advanceAfterCut(r->workflow.session.currentRef());
                else
                    r->workflow.sequencer.goToPosition(what.toInt() - 1);
            });
        };
        // 0 also marks that the requests have not been made yet, which works because position
        // numbers start at 1.
        int currentAtRequests = 0;
        bool playingAtRequests = false;
        r->link.onWrite = [&](const QString &text) {
            // The target is written four times per position; only the first write may trigger the
            // requests, or they would be repeated.
            if (currentAtRequests != 0 || !text.startsWith(QStringLiteral("setPos")))
                return;
            currentAtRequests = currentNum(*r);
            // Put off to the event loop, so that the requests arrive after the write has returned,
            // in the pause that follows, and not from inside the send.
            QTimer::singleShot(0, [&] {
                playingAtRequests = r->scheduler.busy();
                for (const QString &what : std::as_const(requests))
                    request(what);
            });
        };
        request(startedBy);
        QVERIFY(settleScheduler(r->scheduler));
        // These two confirm the setup: the requests came while position 2 was current and its
        // sequence still played. They stand outside the callback because a failing check there
        // would return only from the callback.
        QCOMPARE(currentAtRequests, 2);
        QVERIFY(playingAtRequests);

        // For a cut followed by a click on 6 this gives the writes for 1234.5 mm and then those
        // for 712 mm, each target and each stop-up four times.
        QStringList sent = positionCommands(Targets123456.at(1));
        for (const QString &position : positionsAfter)
            sent += positionCommands(Targets123456.at(position.toInt() - 1));
        // Nothing else is still waiting to play.
        QVERIFY(!r->workflow.sequencer.positionRunning());
        // One more second on the clock, so that a sequence starting late would still be in the
        // record compared next.
        m_clock.advance(1000);
        QCOMPARE(r->link.texts(), sent);
        const QString last = positionsAfter.isEmpty() ? QStringLiteral("2") : positionsAfter.last();
        QCOMPARE(currentNum(*r), last.toInt());
        QCOMPARE(r->workflow.session.currentIndex(), last.toInt() - 1);
        QCOMPARE(r->messages.errors, QStringList());
    }

    // Neither a cancel nor a failed import touches the stored job, the orders
    // or the operator's place in the job; nothing is sent or printed.
    void jobButtonWithoutANewJobChangesNothing_data()
    {
        QTest::addColumn<QString>("choice");
        // A part of the expected message; empty where no message may appear.
        QTest::addColumn<QString>("error");
        QTest::newRow("cancel") << QString() << QString();
        QTest::newRow("a file that does not parse") << QDir(m_badJob.path()).filePath(QStringLiteral("BAD.txt"))
                                                    << QStringLiteral("Файл задания BAD.txt, строка 2");
        QTest::newRow("a folder without job files")
            << QDir(m_noJobs.path()).filePath(QStringLiteral("123456_01.png")) << QStringLiteral("нет файлов заданий");
    }

    void jobButtonWithoutANewJobChangesNothing()
    {
        QFETCH(QString, choice);
        QFETCH(QString, error);
        auto r = importedRig();
        // Moves to position 2 first. A load starts at position 1, so an unwanted reload would show
        // in the current index.
        r->handle([&r] { r->workflow.sequencer.stepToNextPosition(); });
        r->link.clear();
        r->printer.printed.clear();
        const OrderSession &session = r->workflow.session;
        // Copies, taken before the press, whereas session refers to the live object and shows the
        // state after it.
        const QList<StoredOrder> shown = session.orders();
        const int orderId = session.order().id;
        const QList<StoredOrder> stored = readOrderList(m_database);

        r->dialogChoice = choice;
        r->pressJobButton();
        if (error.isEmpty()) {
            QCOMPARE(r->messages.errors, QStringList());
        } else {
            QCOMPARE(r->messages.errors.size(), 1);
            QVERIFY2(r->messages.errors.first().contains(error), qPrintable(r->messages.errors.first()));
        }
        QVERIFY(r->link.texts().isEmpty());
        QVERIFY(r->printer.printed.isEmpty());
        QCOMPARE(session.jobFile(), jobFile(QStringLiteral("123456")));
        QCOMPARE(session.order().id, orderId);
        QCOMPARE(session.orders().size(), shown.size());
        // Ids are compared as well as names, because a job stored a second time could have the
        // same names. The sizes were checked above, so the index is valid in both lists.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QCOMPARE(session.orders().at(i).id, shown.at(i).id);
            QCOMPARE(session.orders().at(i).name, shown.at(i).name);
        }
        QCOMPARE(session.positions().size(), 10);
        QCOMPARE(session.currentIndex(), 1);
        QCOMPARE(currentNum(*r), 2);
        // Read from the database again: the session could look unchanged even though the stored
        // job was replaced.
        const QList<StoredOrder> after = readOrderList(m_database);
        QCOMPARE(after.size(), stored.size());
        for (qsizetype i = 0; i < after.size(); ++i)
            QCOMPARE(after.at(i).id, stored.at(i).id);
    }

    void refusedLabelsAreToldBeforeTheFirstPositionMoves()
    {
        auto r = rig();
        // -1 stands for no target sent yet; 0 would be a real count, meaning that the target went
        // out before the message.
        qsizetype messagesAtFirstTarget = -1;
        r->link.onWrite = [&r, &messagesAtFirstTarget](const QString &text) {
            // Only the first target write takes the count; the repeats of it must not overwrite
            // the number.
            if (text.startsWith(QStringLiteral("setPos")) && messagesAtFirstTarget < 0)
                messagesAtFirstTarget = r->messages.messages.size();
        };
        r->dialogChoice = QDir(m_refusedLabel.path()).filePath(QStringLiteral("R1.txt"));
        r->pressJobButton();
        QCOMPARE(r->messages.errors, QStringList());
        QCOMPARE(r->messages.messages, QStringList{QStringLiteral("Задание загружено, но база данных не приняла "
                                                                  "этикеток: 1; их строки «error--» в журнале.")});
        // Exactly one message was there when the first target went out, so the operator is told
        // before the stop moves.
        QCOMPARE(messagesAtFirstTarget, 1);
        // The refused label costs neither the position nor its first label: the position is loaded
        // and one sticker is printed.
        QCOMPARE(r->workflow.session.positions().size(), 1);
        QCOMPARE(r->printer.printed.size(), 1);
    }
};

QTEST_MAIN(OrderSequencerTest)
#include "tst_order_sequencer.moc"
