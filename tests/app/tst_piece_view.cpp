/*
 * Sends scanner keystrokes to widgets of a running station and checks the view that opens for the
 * scanned code. A piece identity is turned into a code, typed as a scan, looked up in the
 * station's database and shown as facts with buttons for what may be done next. The station, its
 * database and the device simulator are set up once and shared by all the tests, so records
 * written by one stay for the next. For that reason the tests use different pieces, and the waits
 * look for the new code rather than just a visible view.
 */
#include "core/event_log.h"
#include "core/piece_code.h"
#include "database/broken_pieces.h"
#include "database/cut_record.h"
#include "tests/app/sample_job_window.h"
#include "tests/app/scan_keys.h"
#include "tests/support/broken_piece_row.h"
#include "tests/support/recording_messages.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// A scanner's keys: all at once, well inside its gap.
void scan(QWidget *focused, const QString &text)
{
    typeKeys(focused, text, true, [] {});
}

// Together these two name a piece from outside the loaded job, which the view has to report as
// such.
const QString otherStation = QStringLiteral("Станок 9");
const QString otherSource = QStringLiteral("abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789");

} // namespace

// A scanned code's view on the real station with the sample job loaded and
// its records in the station's own database.
class TestPieceView : public QObject
{
    Q_OBJECT

    TempStation folder;
    SimulatorProcess simulator;
    RecordingMessages messages;
    EventLog events;
    // Declared after the simulator, messages and events, so it is destroyed before them when the
    // test object goes.
    std::unique_ptr<Station> station;

    QString stationName() const { return station->startFolder.stationName(); }
    // The identity of a piece of the loaded order at index.
    PieceIdentity jobPiece(int index, int copy) const
    {
        // The identity carries the position's own num, not its index in the list, so the two must
        // not be mixed up. The index has to lie within the loaded positions.
        const OrderSession &session = station->workflow.session;
        return {stationName(), session.order().fingerprint, session.positions().at(index).num, copy};
    }
    QWidget *positionList() const { return &mainControl<QListWidget>(*station, "positionList"); }
    PieceView &view() const { return station->scanning.view(); }
    QString shownFacts() const { return namedControl<QLabel>(view(), QStringLiteral("pieceFacts")).text(); }
    QPushButton &viewButton(const char *name) const
    {
        return namedControl<QPushButton>(view(), QString::fromLatin1(name));
    }
    // Scans the code and waits until the view shows what the records say.
    bool scanAndRead(QWidget *focused, const QString &code) const
    {
        scan(focused, code);
        // The view may still show an earlier scan, so being visible is not enough: the code must
        // match too. An ellipsis in the facts counts as a lookup still under way. On timeout the
        // result is false, which callers have to check.
        return QTest::qWaitFor(
            [this, code] { return view().isVisible() && view().shownCode() == code && !shownFacts().contains(u'…'); });
    }

    // Books the piece broken at this station, as the "Бой" button does.
    bool book(const PieceIdentity &piece, const QString &orderName, const QString &reason) const
    {
        // This goes straight to the database, so an open view learns of it only through another
        // scan or lookAgain().
        return writeBrokenPiece(station->database,
                                brokenPieceRow(piece, orderName, reason, QDateTime::currentDateTime(), stationName()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        // The port has to be in the database before the station starts, so that it starts with the
        // simulator's device.
        folder.isql(QStringLiteral("update variables set var_str = '%1' where kods = 'COMPORT';\ncommit;")
                        .arg(simulator.device()));
        station = startWithSampleJob(folder.dir(), messages, events);
        station->show();
        QVERIFY(settleScheduler(station->scheduler));
        QVERIFY(importJob(*station));
        QVERIFY(settleScheduler(station->scheduler));
        // The tests address positions by index up to 4, so fewer than five would put them out of
        // range.
        QVERIFY(station->workflow.session.positions().size() >= 5);
    }

    // A scan while the stop runs to the next position: the run goes on to
    // it, the scanned position becomes current only at the operator's touch.
    void scanDuringAPositionRunChangesNothingUntilTouched()
    {
        OrderSession &session = station->workflow.session;
        const int before = session.currentIndex();
        mainControl<QToolButton>(*station, "nextButton").click();
        // Checked before and after the scan, so the scan is known to fall inside the run and not
        // to have stopped it.
        QVERIFY(station->workflow.sequencer.positionRunning());
        const QString code = pieceCode(jobPiece(4, 1));
        scan(positionList(), code);
        QVERIFY(station->workflow.sequencer.positionRunning());
        QVERIFY(settleScheduler(station->scheduler));
        // The run ends one position further on, as the button asked, although the code names index
        // 4.
        QCOMPARE(session.currentIndex(), before + 1);

        QTRY_VERIFY(view().isVisible() && view().shownCode() == code);
        QVERIFY2(shownFacts().contains(QStringLiteral("Из загруженного задания")), qPrintable(shownFacts()));
        QVERIFY(viewButton("makeCurrentButton").isVisible());
        QVERIFY(viewButton("makeCurrentButton").height() >= 48);
        viewButton("makeCurrentButton").click();
        QVERIFY(settleScheduler(station->scheduler));
        QCOMPARE(session.currentIndex(), 4);
    }

    // The keypad's entry gets none of a scan's keys; the piece shows at once.
    void scanWithTheKeypadOpen()
    {
        KeypadWindow &keypad = station->keypad();
        keypad.show();
        // The keys are sent to the entry that has the focus, the place where they would end up if
        // the scan were not picked out.
        keypad.lengthEntry->setFocus();
        const QString code = pieceCode(jobPiece(1, 1));
        QVERIFY(scanAndRead(keypad.lengthEntry, code));
        QCOMPARE(keypad.lengthEntry->text(), QString());
        QVERIFY(keypad.isVisible());
        keypad.hide();
    }

    // The cut and broken columns say which records are written before the scan; lines holds
    // fragments that must all occur in the facts. In these rows breakage is offered for a piece
    // that is cut and not yet booked broken.
    void viewShowsWhatTheRecordsKnow_data()
    {
        QTest::addColumn<PieceIdentity>("piece");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("breakageOffered");

        // The position field carries a list index here: inJob(2, 1) becomes jobPiece(2, 1) in the
        // test, whose position is the num found at index 2.
        const auto inJob = [](int index, int copy) { return PieceIdentity{{}, {}, index, copy}; };
        QTest::newRow("job's piece, cut here")
            << inJob(2, 1) << true << false
            << QStringList{QStringLiteral("Из загруженного задания"), QStringLiteral("Отрезана: ")} << true;
        QTest::newRow("job's piece, second copy, booked broken")
            << inJob(3, 2) << true << true << QStringList{QStringLiteral("экземпляр 2"), QStringLiteral("Бой: Трещина")}
            << false;
        QTest::newRow("another job's piece, cut at another station")
            << PieceIdentity{otherStation, otherSource, 7, 1} << true << false
            << QStringList{QStringLiteral("Не из загруженного задания"), QStringLiteral("Заказ: 999"),
                           QStringLiteral("Размер: 1500 мм"), QStringLiteral("станция ") + otherStation}
            << true;
        // Position 8 instead of 7, because the cut written for the row above is still in the
        // database.
        QTest::newRow("a code nobody booked")
            << PieceIdentity{otherStation, otherSource, 8, 1} << false << false
            << QStringList{QStringLiteral("Заказ: неизвестен"), QStringLiteral("Рез не записан")} << false;
    }
    void viewShowsWhatTheRecordsKnow()
    {
        QFETCH(PieceIdentity, piece);
        QFETCH(bool, cut);
        QFETCH(bool, broken);
        QFETCH(QStringList, lines);
        QFETCH(bool, breakageOffered);
        // A row without a station names a piece of the loaded order by index.
        if (piece.station.isEmpty())
            piece = jobPiece(piece.position, piece.copy);
        const QString code = pieceCode(piece);
        // The name goes into the records, and "999" is what the other job's row expects to read
        // back as its order.
        const QString orderName =
            piece.station == otherStation ? QStringLiteral("999") : station->workflow.session.order().name;
        if (cut) {
            // The 1500 is the length that row expects as "Размер: 1500 мм".
            writeCutEntry(station->database, {QDateTime::currentDateTime(), piece.station, orderName, piece.position,
                                              1500, 15000, PositionOutcome::Cut, 12, piece.orderSource});
        }
        if (broken) {
            QVERIFY(book(piece, orderName, QStringLiteral("Трещина")));
        }
        // The spy must be listening before the button is clicked, or the signal would be missed.
        QSignalSpy asked(&station->scanning, &PieceScanning::breakageAsked);

        QVERIFY(scanAndRead(positionList(), code));
        for (const QString &line : lines)
            QVERIFY2(shownFacts().contains(line), qPrintable(shownFacts()));
        QPushButton &breakage = viewButton("breakageButton");
        QCOMPARE(breakage.isVisible() && breakage.isEnabled(), breakageOffered);
        if (breakageOffered) {
            QVERIFY(breakage.height() >= 48);
            breakage.click();
            QCOMPARE(asked.size(), 1);
            // The signal has to carry the whole identity, station and order source included, so
            // that a piece of another job is not taken for one of the loaded order.
            QCOMPARE(asked.first().first().value<PieceIdentity>(), piece);
        }
    }

    // A piece booked broken while its view is open: looked up again, the
    // view says so and offers no second booking.
    void bookedWhileShownLooksAgain()
    {
        // Copy 3 is used by no other test, so no booking exists yet. This test writes no cut for
        // it either, and breakage is still expected on offer for a piece of the loaded job.
        const PieceIdentity piece = jobPiece(0, 3);
        QVERIFY(scanAndRead(positionList(), pieceCode(piece)));
        QVERIFY(viewButton("breakageButton").isVisible());
        QVERIFY(book(piece, station->workflow.session.order().name, QStringLiteral("Скол кромки")));
        // The booking bypassed the view, so without this call it would go on showing the old facts
        // and the button.
        station->scanning.lookAgain();
        QTRY_VERIFY2(shownFacts().contains(QStringLiteral("Бой: Скол кромки")), qPrintable(shownFacts()));
        QVERIFY(!viewButton("breakageButton").isVisible());
    }

    // Another plant's label or a damaged code: one line with the text as
    // it was scanned, as text.
    void strangeCodeIsOneLine()
    {
        const QString foreign = QStringLiteral("<b>LITE</b>-4711-A");
        scan(positionList(), foreign);
        // An unrecognised text leaves the shown code empty. That also tells this scan from the
        // piece an earlier test left in the view.
        QTRY_VERIFY(view().isVisible() && view().shownCode().isEmpty());
        // Takes the first label found in the view as the title, so a label created ahead of it
        // would break this check.
        const auto &title = *view().findChildren<QLabel *>().first();
        QCOMPARE(title.text(), QStringLiteral("Код не распознан: ") + foreign);
        QCOMPARE(title.textFormat(), Qt::PlainText);
        QCOMPARE(shownFacts(), QString());
        QVERIFY(!viewButton("breakageButton").isVisible());
        QVERIFY(!viewButton("makeCurrentButton").isVisible());
    }
};

QTEST_MAIN(TestPieceView)
#include "tst_piece_view.moc"
