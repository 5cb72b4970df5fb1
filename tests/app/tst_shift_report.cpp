/*
 * Checks one report of cuts and broken pieces through three ways in: the summary functions called
 * on plain lists, the touch window, and the command run in this process. Shared constants
 * (TwoDays, JobSizes, Breaks) feed all three, and the window and command tests first write them
 * into a temporary station database. What comes back is then compared with a report summarised
 * from the same lists in memory, so a change lost on the way through the database shows as a
 * difference. Window reads finish in the event loop, so those tests wait for reportShown or poll
 * isReading() before they look at the table. The refresh tests also move a virtual clock instead
 * of waiting for real time.
 */
#include "app/report_command.h"
#include "app/shift_report_chart.h"
#include "app/shift_report_window.h"
#include "core/database_location.h"
#include "database/broken_pieces.h"
#include "database/cut_record.h"
#include "database/shift_report.h"
#include "database/station_database.h"
#include "tests/support/recording_messages.h"
#include "tests/support/scroll_arrows.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// The format is exact: text in any other form gives an invalid QDateTime rather than an error, so
// a typing slip in a test's time shows up only in later comparisons.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

CutEntry entry(const QString &time, const QString &order, int num, double target, PositionOutcome outcome,
               int positions)
{
    // The station is the same text as Own. The sixth value is ten times the target as a whole
    // number, cut off rather than rounded: 1234.5 gives 12345 and 1000.5 gives 10005.
    return {at(time), QStringLiteral("Станок 1"), order, num, target, int(target * 10), outcome, positions, QString()};
}

constexpr auto Cut = PositionOutcome::Cut;
constexpr auto Skipped = PositionOutcome::Skipped;

// Two orders over two days: 240117 has a position cut twice and one skipped
// then cut; 240118 has one skipped only.
const QList<CutEntry> TwoDays = {
    entry(QStringLiteral("2024-01-17 07:10:00"), QStringLiteral("240117"), 1, 1000, Cut, 3),
    entry(QStringLiteral("2024-01-17 07:11:00"), QStringLiteral("240117"), 2, 1234.5, Skipped, 3),
    entry(QStringLiteral("2024-01-17 07:12:00"), QStringLiteral("240117"), 3, 800, Cut, 3),
    entry(QStringLiteral("2024-01-17 07:13:00"), QStringLiteral("240117"), 2, 1234.5, Cut, 3),
    entry(QStringLiteral("2024-01-17 07:14:00"), QStringLiteral("240117"), 1, 1000, Cut, 3),
    entry(QStringLiteral("2024-01-18 08:00:00"), QStringLiteral("240118;B"), 1, 500, Cut, 2),
    entry(QStringLiteral("2024-01-18 08:05:00"), QStringLiteral("240118;B"), 2, 600, Skipped, 2),
};

// The loaded job's sizes of 240117: 0,5 + 0,4938 + 0,8 m². 240118;B is not
// loaded any more, so its cut has no size.
const QList<PositionSize> JobSizes = {
    {QStringLiteral("240117"), 1, 1000, 500},
    {QStringLiteral("240117"), 2, 1234.5, 400},
    {QStringLiteral("240117"), 3, 800, 1000},
};

// Has to stay equal to the station name that entry() writes. The window fixture logs in under it,
// and summariseBreakage() is given it to pick out the pieces this station cut.
const QString Own = QStringLiteral("Станок 1");
const QString Other = QStringLiteral("Станок 2");

// A piece cut at cutBy, found broken at markedBy.
BrokenPiece broken(const QString &markedAt, const QString &markedBy, const QString &cutBy, int num, double target,
                   double width, const QString &reason)
{
    BrokenPiece piece;
    piece.markedAt = at(markedAt);
    piece.markedBy = markedBy;
    piece.station = cutBy;
    // The code is built from the cutting station, the time of marking and the number, for example
    // "V1-Станок 1-2024-01-17 07:20:00-1". Two pieces that agree in all three would get the same
    // code, so give them different times or numbers.
    piece.pieceCode = QStringLiteral("V1-%1-%2-%3").arg(cutBy, markedAt).arg(num);
    piece.orderName = QStringLiteral("240117");
    piece.positionNum = num;
    piece.targetMm = target;
    piece.widthMm = width;
    piece.reason = reason;
    return piece;
}

// Two of 240117's pieces chipped, one cracked whose width the job did not
// give, and one of another station's pieces that this one found broken.
const QList<BrokenPiece> Breaks = {
    broken(QStringLiteral("2024-01-17 07:20:00"), Own, Own, 1, 1000, 500, QStringLiteral("Скол кромки")),
    broken(QStringLiteral("2024-01-17 07:30:00"), Own, Own, 2, 1234.5, 0, QStringLiteral("Трещина")),
    broken(QStringLiteral("2024-01-18 08:10:00"), Own, Own, 3, 800, 1000, QStringLiteral("Скол кромки")),
    broken(QStringLiteral("2024-01-18 08:20:00"), Own, Other, 4, 700, 700, QStringLiteral("Царапина")),
};

// A station whose record holds entries and broken pieces, and whose loaded
// job has sizes.
void fillStation(StationDatabase &database, const QList<CutEntry> &entries, const QList<PositionSize> &sizes,
                 const QList<BrokenPiece> &breaks = {})
{
    // The function has to return void, because QVERIFY leaves it with a bare return. That return
    // ends only this helper: the failure is recorded, but the calling test goes on to its next
    // line.
    for (const CutEntry &cut : entries)
        writeCutEntry(database, cut);
    for (const BrokenPiece &piece : breaks)
        QVERIFY(writeBrokenPiece(database, piece));
    QString order;
    for (const PositionSize &size : sizes) {
        // An order row is inserted each time the name changes from the size before, so the sizes
        // must be grouped by order. The three sizes of JobSizes make one order row; names mixed as
        // A, B, A would make three.
        if (size.orderName != order) {
            order = size.orderName;
            database.runStatement(
                QStringLiteral("INSERT INTO GRORDERS (NAME, DATECREATED) VALUES (?, current_timestamp)"), {order});
        }
        // gen_id with a step of 0 reads the generator without moving it on, which ties each size
        // to the order inserted last. No other order may be inserted between an order and its
        // sizes.
        database.runStatement(QStringLiteral("INSERT INTO COORDINATES (GRORDERSID, AXIS, K0, K1, K2, K3, K4, K5, NUM) "
                                             "VALUES (gen_id(gen_grorders_id, 0), 'X', 1, ?, ?, 1, 0, 1, ?)"),
                              {size.targetMm, size.widthMm, size.num});
    }
}

// Writes the hours as "07:1 08:0 09:1", the two-digit hour and then its cuts, so that one string
// comparison covers order, gaps and counts. An empty list gives an empty text.
QString hoursText(const QList<HourCuts> &hours)
{
    QStringList text;
    for (const HourCuts &hour : hours)
        text << hour.hour.toString(QStringLiteral("HH")) + u':' + QString::number(hour.cuts);
    return text.join(u' ');
}

QString pdfText(const QString &path)
{
    QProcess pdftotext;
    // The "-" makes pdftotext write to its standard output, which is read back below. When it
    // cannot start, takes over 30 seconds or exits with an error, the returned text says so, and
    // the caller's search for a word fails with that text at hand.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + QString::fromUtf8(pdftotext.readAllStandardError());
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The rectangle of the arrow that opens a date box's calendar, as the box
// itself finds it when touched.
QRect calendarArrow(QDateEdit *edit)
{
    // A date box with a calendar popup is drawn by the style as a combo box, so the arrow is asked
    // for as a combo box part. initFrom() takes over the box's own rectangle and state, on which
    // the answer depends.
    QStyleOptionComboBox option;
    option.initFrom(edit);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    return edit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, edit);
}

// A window on a real station over the two days of TwoDays.
struct ReportWindowFixture
{
    // Members are destroyed in reverse order: first the window, then the messages and the database
    // it was built on, and the temporary station last. Keep this order when adding a member.
    TempStation station;
    StationDatabase database;
    RecordingMessages messages;
    std::unique_ptr<ShiftReportWindow> window;

    // Connected as the station Own is, so that the window counts its pieces.
    bool open(const QList<CutEntry> &entries, const QList<PositionSize> &sizes, const QList<BrokenPiece> &breaks = {})
    {
        if (!station.isValid())
            return false;
        DatabaseLogin login;
        login.station = Own;
        database.connect(DatabaseLocation{station.databasePath(), false}, login);
        // The record is filled before the window exists, so that the first read already finds it.
        // The two dates set below are the days of TwoDays and also appear in the file names the
        // window suggests.
        fillStation(database, entries, sizes, breaks);
        window = std::make_unique<ShiftReportWindow>(database, messages);
        window->fromDate->setDate(QDate(2024, 1, 17));
        window->toDate->setDate(QDate(2024, 1, 18));
        window->resize(reportWindowSize(QSize(1024, 768)));
        window->show();
        // The read is asked for only once the window is on the screen. A false from here means
        // either step failed, which is why the tests put open() inside QVERIFY.
        return QTest::qWaitForWindowExposed(window.get()) && shown(*window);
    }

    // Asks for a read and waits until it is shown.
    static bool shown(ShiftReportWindow &window)
    {
        // wait() counts only signals that arrive while it runs the event loop. It relies on
        // showReport() returning before the report is there; a reportShown sent from inside that
        // call would not end the wait.
        QSignalSpy spy(&window, &ShiftReportWindow::reportShown);
        window.showReport();
        return spy.wait(30000);
    }
};

struct CommandRun
{
    int code;
    QString out;
    QString err;
};

// Runs the command in this process with string streams for its two outputs, so exit code and texts
// can be compared directly. The arguments start at "--report", without a program name in front.
CommandRun report(const QStringList &arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = runReportCommand(arguments, outStream, errStream);
    return {code, out, err};
}

} // namespace

// Qt Test runs each private slot as a test and repeats it for every row that the slot of the same
// name with _data has made. Tests that need a database create their own station, so they do not
// depend on each other's order.
class ShiftReportTest : public QObject
{
    Q_OBJECT
private slots:
    void reportDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("ISO") << QStringLiteral("2024-01-17") << QDate(2024, 1, 17);
        QTest::newRow("shop") << QStringLiteral("17.01.2024") << QDate(2024, 1, 17);
        QTest::newRow("blanks") << QStringLiteral(" 01.02.2024 ") << QDate(2024, 2, 1);
        // A day that does not exist is refused, not carried over into March. The row expects a
        // null date, the same as for text in an unknown form.
        QTest::newRow("no such day") << QStringLiteral("31.02.2024") << QDate();
        QTest::newRow("American") << QStringLiteral("01/17/2024") << QDate();
        QTest::newRow("words") << QStringLiteral("вчера") << QDate();
        QTest::newRow("empty") << QString() << QDate();
    }
    void reportDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // A refused text has no value and is turned into a null date, so that accepted and refused
        // rows fit one comparison.
        QCOMPARE(parseReportDate(text).value_or(QDate()), date);
    }

    void ordersAndTotals()
    {
        const ShiftReport summary = summariseCuts(TwoDays, JobSizes);
        QCOMPARE(summary.orders.size(), 2);
        // Position 2 was skipped at 07:11 and cut at 07:13, so it counts as cut and the skipped
        // count is 0. The second cut of position 1 adds no position and no area, but its time,
        // 07:14, is the last cut. The area is 0.5 + 0.4938 + 0.8 = 1.7938, shown as 1,79.
        QCOMPARE(reportCells(summary.orders[0]),
                 QStringList({QStringLiteral("240117"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("0"),
                              QStringLiteral("17.01.2024 07:10:00"), QStringLiteral("17.01.2024 07:14:00"),
                              QStringLiteral("1,79")}));
        // The skip at 08:05 is no cut, so first and last cut are both 08:00. The area cell is
        // empty and not 0,00, because a piece was cut whose size is not known.
        QCOMPARE(
            reportCells(summary.orders[1]),
            QStringList({QStringLiteral("240118;B"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"),
                         QStringLiteral("18.01.2024 08:00:00"), QStringLiteral("18.01.2024 08:00:00"), QString()}));
        // The totals add the orders up, 3 + 2 positions and 3 + 1 cut, and span the first cut of
        // one to the last cut of the other. The area holds only what has a size; the one cut left
        // out of it is counted in unsizedCuts.
        QCOMPARE(reportCells(summary.total),
                 QStringList({QStringLiteral("Итого"), QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("1"),
                              QStringLiteral("17.01.2024 07:10:00"), QStringLiteral("18.01.2024 08:00:00"),
                              QStringLiteral("1,79")}));
        QCOMPARE(summary.total.unsizedCuts, 1);
    }

    // Cuts per hour and the area per order of one order's entries; the
    // job's sizes are 1000 x 500 for position 1 and 2000 x 250 for 2.
    void hoursAndArea_data()
    {
        QTest::addColumn<QList<CutEntry>>("entries");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("area");
        QTest::addColumn<int>("unsized");
        const QString o = QStringLiteral("A");
        // The hours run without a gap from the first cut's to the last one's, so 00 is listed with
        // 0 cuts. Positions 1 and 2 give 0.5 m² each; position 3 is not among the job's sizes and
        // is counted as unsized instead.
        QTest::newRow("across midnight")
            << QList<CutEntry>{entry(QStringLiteral("2024-01-17 22:50:00"), o, 1, 1000, Cut, 2),
                               entry(QStringLiteral("2024-01-17 23:10:00"), o, 2, 2000, Cut, 2),
                               entry(QStringLiteral("2024-01-18 01:05:00"), o, 3, 300, Cut, 3)}
            << QStringLiteral("22:1 23:1 00:0 01:1") << QStringLiteral("1,00") << 1;
        // The cut at 09:20 repeats position 1 and is left out of hour and area alike: 09 has one
        // cut, that of position 2, and the area is 1,00 rather than 1,50.
        QTest::newRow("a position cut twice counts once, at its first cut")
            << QList<CutEntry>{entry(QStringLiteral("2024-01-17 07:10:00"), o, 1, 1000, Cut, 2),
                               entry(QStringLiteral("2024-01-17 09:20:00"), o, 1, 1000, Cut, 2),
                               entry(QStringLiteral("2024-01-17 09:30:00"), o, 2, 2000, Cut, 2)}
            << QStringLiteral("07:1 08:0 09:1") << QStringLiteral("1,00") << 0;
        // Hour 08 is not even listed, since the hours end at the last cut and a skip is none.
        QTest::newRow("a skipped position counts nothing")
            << QList<CutEntry>{entry(QStringLiteral("2024-01-17 07:10:00"), o, 1, 1000, Cut, 2),
                               entry(QStringLiteral("2024-01-17 08:10:00"), o, 2, 2000, Skipped, 2)}
            << QStringLiteral("07:1") << QStringLiteral("0,50") << 0;
        QTest::newRow("skipped, later cut: counts at the cut")
            << QList<CutEntry>{entry(QStringLiteral("2024-01-17 07:10:00"), o, 2, 2000, Skipped, 2),
                               entry(QStringLiteral("2024-01-17 08:10:00"), o, 2, 2000, Cut, 2)}
            << QStringLiteral("08:1") << QStringLiteral("0,50") << 0;
        // The first cut is the earliest by time, not the first in the list: the entry at 07:10
        // stands second and still decides the hour.
        QTest::newRow("entries out of time order")
            << QList<CutEntry>{entry(QStringLiteral("2024-01-17 09:10:00"), o, 1, 1000, Cut, 2),
                               entry(QStringLiteral("2024-01-17 07:10:00"), o, 1, 1000, Cut, 2)}
            << QStringLiteral("07:1") << QStringLiteral("0,50") << 0;
        // Order and number match the job, but 1000.5 is not the job's 1000. A size is taken only
        // when the target agrees too, so the area stays blank and the cut counts as unsized.
        QTest::newRow("a target the job no longer has: no size")
            << QList<CutEntry>{entry(QStringLiteral("2024-01-17 07:10:00"), o, 1, 1000.5, Cut, 2)}
            << QStringLiteral("07:1") << QString() << 1;
        // Nothing was cut, so the area is known to be zero and reads 0,00. The blank of the row
        // above means something else: pieces were cut, but none has a known size.
        QTest::newRow("only skipped") << QList<CutEntry>{entry(QStringLiteral("2024-01-17 07:10:00"), o, 1, 1000,
                                                               Skipped, 2)}
                                      << QString() << QStringLiteral("0,00") << 0;
    }
    void hoursAndArea()
    {
        QFETCH(QList<CutEntry>, entries);
        QFETCH(QString, hours);
        QFETCH(QString, area);
        QFETCH(int, unsized);
        const QList<PositionSize> sizes = {{QStringLiteral("A"), 1, 1000, 500}, {QStringLiteral("A"), 2, 2000, 250}};
        const ShiftReport report = summariseCuts(entries, sizes);
        QCOMPARE(hoursText(report.hours), hours);
        // The order is listed even when all its entries are skips.
        QCOMPARE(report.orders.size(), 1);
        QCOMPARE(areaText(report.orders.first()), area);
        QCOMPARE(report.orders.first().unsizedCuts, unsized);
        // The chart has one bar for every hour, those with 0 cuts included, and none when there
        // are no hours.
        QCOMPARE(hourBars(report).size(), report.hours.size());
    }

    // Byte for byte what a spreadsheet opens: BOM, ";" between the cells, a
    // cell holding ";" quoted, CR LF.
    void csvOpensInASpreadsheet()
    {
        const QByteArray csv = reportCsv(summariseCuts(TwoDays, JobSizes));
        // These three bytes are the UTF-8 byte order mark. They are taken off below before the
        // text is split, or the first caption would not compare equal.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 5); // captions, two orders, totals, and the end of the last line
        QCOMPARE(lines[0], QStringLiteral("Заказ;Позиций;Порезано;Пропущено;Первый рез;Последний рез;Площадь, м²"));
        // The closing ";" is followed by an empty cell: the area of an order whose only cut has no
        // size.
        QCOMPARE(lines[2], QStringLiteral("\"240118;B\";2;1;1;18.01.2024 08:00:00;18.01.2024 08:00:00;"));
        QCOMPARE(lines[3], QStringLiteral("Итого;5;4;1;17.01.2024 07:10:00;18.01.2024 08:00:00;1,79"));
        QVERIFY(lines[4].isEmpty());
    }

    // On a 1024 x 768 screen every control a glove touches is at least 48 px
    // in its smaller direction, the calendars included, and the window fits.
    void windowIsTouchSized()
    {
        ReportWindowFixture fixture;
        QVERIFY(fixture.open(TwoDays, JobSizes, Breaks));
        ShiftReportWindow &window = *fixture.window;
        // A window whose layout needs more room than it was given grows beyond the size asked for,
        // so equality here also shows that the content fits.
        QCOMPARE(window.size(), reportWindowSize(QSize(1024, 768)));
        // The station's own pieces, also the one another station found; not
        // the other station's piece it found itself.
        QLabel *breakage = window.breakageNotice;
        // Three of the four pieces in Breaks were cut by this station. The two chipped ones give
        // 1000 x 500 plus 800 x 1000, that is 0.5 + 0.8 = 1,30 m². The cracked one has width 0, so
        // it counts as a piece and as one without width, but adds no area.
        QVERIFY(breakage->isVisible());
        // Figures and their units never part at a wrap.
        QCOMPARE(breakage->text().replace(QChar(0xA0), u'_'),
                 QStringLiteral("Бой: 3_шт., 1,30_м² (без_ширины_1) — Скол кромки: 2_шт., 1,30_м²; "
                                "Трещина: 1_шт. (без_ширины_1)."));
        // Every line of it shows in its own font size, with the table and
        // the charts.
        QCoreApplication::processEvents();
        // The text wraps, so the height it needs depends on its width. A label lower than
        // heightForWidth() would cut off its last line without any other sign.
        QVERIFY2(breakage->height() >= breakage->heightForWidth(breakage->width()),
                 qPrintable(QStringLiteral("%1 < %2 at %3")
                                .arg(breakage->height())
                                .arg(breakage->heightForWidth(breakage->width()))
                                .arg(breakage->width())));
        // pixelSize() is -1 for a font set in points, so this also requires the size to be set in
        // pixels.
        QVERIFY(breakage->font().pixelSize() >= 20);
        QVERIFY(window.minimumSizeHint().height() <= window.height());
        // frameGeometry() includes the title bar and borders, which size() leaves out, and they
        // have to fit on the screen as well.
        QVERIFY(window.frameGeometry().width() <= 1024 && window.frameGeometry().height() <= 768);
        const auto tooSmall = [](const QSize &size) { return std::min(size.width(), size.height()) < 48; };
        for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
            if (button->isVisible())
                QVERIFY2(!tooSmall(button->size()), qPrintable(button->text()));
        }
        for (QDateEdit *date : {window.fromDate, window.toDate}) {
            QVERIFY(!tooSmall(date->size()));
            QVERIFY2(!tooSmall(calendarArrow(date).size()), qPrintable(QDebug::toString(calendarArrow(date))));
            // Qt gives a calendar here only while the date box has its calendar popup switched on.
            QCalendarWidget *calendar = date->calendarWidget();
            // The popup is shown directly instead of by a touch on the arrow. It needs its final
            // size and has to be on the screen before its cells and buttons can be measured.
            calendar->window()->adjustSize();
            calendar->window()->show();
            QVERIFY(QTest::qWaitForWindowExposed(calendar->window()));
            // The days are a table view inside the calendar. Its row 0 and column 0 are kept for
            // weekday names and week numbers, so row 1 and column 1 are measured as a day's cell.
            const auto *days = calendar->findChild<QTableView *>();
            QVERIFY(days->rowHeight(1) >= 48 && days->columnWidth(1) >= 48);
            for (const QAbstractButton *button : calendar->findChildren<QAbstractButton *>()) {
                if (button->isVisible())
                    QVERIFY2(!tooSmall(button->size()), qPrintable(button->objectName()));
            }
            calendar->window()->hide();
        }
        QTableWidget *table = window.reportTable;
        // Two orders and the line of totals.
        QCOMPARE(table->rowCount(), 3);
        QVERIFY(table->rowHeight(0) >= 48 && table->horizontalHeader()->height() >= 48);
        QVERIFY(table->verticalScrollBar()->sizeHint().width() >= 48);
        // Three rows need no scroll bar, so its arrows can be measured only after the table is
        // made longer. The bar appears once the layout has run, hence the wait; afterwards the row
        // count is put back for the checks of the width.
        table->setRowCount(40);
        QTRY_VERIFY(table->verticalScrollBar()->isVisible());
        QVERIFY(shortestScrollArrowSide(*table->verticalScrollBar()) >= 48);
        table->setRowCount(3);
        // The table takes the window's width, less the margins, and shows
        // every column without scrolling sideways.
        QVERIFY(table->width() >= window.width() - 30);
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(fixture.messages.total(), 0);
    }

    // The settings window's button opens the report and returns at once, so
    // that the station goes on polling; a second touch raises the same window
    // and closing it frees it.
    void opensBesideTheLine()
    {
        ReportWindowFixture fixture;
        QVERIFY(fixture.open({}, {}));
        // Only the parent of the window to be opened; it is never shown. The fixture's own window
        // is not its child, so findChildren() below counts just what openShiftReport() made. Being
        // declared after the fixture, it is destroyed before the database, with any child it still
        // has.
        QWidget settings;
        openShiftReport(fixture.database, fixture.messages, &settings);
        QList<ShiftReportWindow *> open = settings.findChildren<ShiftReportWindow *>();
        QCOMPARE(open.size(), 1);
        QVERIFY(open.first()->isVisible());
        QVERIFY(!open.first()->isModal());
        // The window is already visible while its first read is still running. The notices are
        // looked at only when that read has ended.
        QTRY_VERIFY(!open.first()->isReading());
        QVERIFY(open.first()->emptyNotice->isVisible());
        QVERIFY(!open.first()->breakageNotice->isVisible());
        openShiftReport(fixture.database, fixture.messages, &settings);
        // Compares the pointers, so a second window, or a new one in place of the first, would
        // fail here.
        QCOMPARE(settings.findChildren<ShiftReportWindow *>(), open);
        open.first()->closeButton->click();
        // Closing has to delete the window and not just hide it, as a hidden child would still be
        // found. The check is repeated to let a deletion that waits for the event loop take place.
        QTRY_VERIFY(settings.findChildren<ShiftReportWindow *>().isEmpty());
        QCOMPARE(fixture.messages.total(), 0);
    }

    // The window's CSV is the report's, byte for byte, under the name of
    // the days; the printout holds the table.
    void windowSavesAndPrints()
    {
        ReportWindowFixture fixture;
        QVERIFY(fixture.open(TwoDays, JobSizes, Breaks));
        ShiftReportWindow &window = *fixture.window;
        QTemporaryDir out;
        QString offered;
        QString chosen = out.filePath(QStringLiteral("smena.csv"));
        // Stands in for the file dialog. Both variables are captured by reference: the suggested
        // name comes out through offered, and a later change of chosen changes the file the next
        // click writes.
        window.setSaveFileChooser([&](QWidget *, const QString &suggestedName, const QString &) {
            offered = suggestedName;
            return chosen;
        });
        window.saveCsvButton->click();
        QCOMPARE(offered, QStringLiteral("Отчёт о резах 2024-01-17_2024-01-18.csv"));
        QFile csv(chosen);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // Built from the constants without the database, so the comparison covers writing the
        // entries and pieces, reading them back and the span of days. The breakage is set
        // separately because summariseCuts() is given only cuts and sizes.
        ShiftReport expected = summariseCuts(TwoDays, JobSizes);
        expected.breakage = summariseBreakage(Breaks, Own);
        QCOMPARE(csv.readAll(), reportCsv(expected));

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath(QStringLiteral("smena.pdf")));
        // The PDF is read right after this call, so printTo() must have finished painting by the
        // time it returns.
        window.printTo(printer);
        const QString text = pdfText(printer.outputFileName());
        for (const QString &expected :
             {QStringLiteral("Отчёт о резах"), QStringLiteral("Площадь, м²"), QStringLiteral("240118;B"),
              QStringLiteral("Итого"), QStringLiteral("07:14:00"), QStringLiteral("1,79"),
              QStringLiteral("Бой, причина"), QStringLiteral("Скол кромки"), QStringLiteral("1,30")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));

        // Without a printer the print button asks for a PDF file instead.
        if (QPrinterInfo::defaultPrinter().isNull()) {
            // Only reached on a machine without a default printer. The chooser returns the new
            // name because chosen is set before the click.
            chosen = out.filePath(QStringLiteral("printed.pdf"));
            window.printButton->click();
            QCOMPARE(offered, QStringLiteral("Отчёт о резах 2024-01-17_2024-01-18.pdf"));
            QVERIFY(pdfText(chosen).contains(QStringLiteral("240118;B")));
        }
        QCOMPARE(fixture.messages.total(), 0);
    }

    // While open the window reads the record again on the station's clock:
    // a new cut shows, the operator's order stays selected and the table
    // stays where it was scrolled.
    void windowRefreshesWhileOpen()
    {
        // Declared before the fixture so that it is there when the window is built and is
        // destroyed after it.
        VirtualClock clock;
        QList<CutEntry> entries = TwoDays;
        // Adds the orders 240200 to 240219, all sorting after 240118;B, to make the table long
        // enough to scroll. With the two orders of TwoDays and the totals that is 23 rows.
        for (int order = 0; order < 20; ++order)
            entries << entry(QStringLiteral("2024-01-18 09:00:00"),
                             QStringLiteral("2402%1").arg(order, 2, 10, QChar(u'0')), 1, 700, Cut, 1);
        ReportWindowFixture fixture;
        QVERIFY(fixture.open(entries, JobSizes));
        ShiftReportWindow &window = *fixture.window;
        QTableWidget *table = window.reportTable;
        QCOMPARE(table->rowCount(), 23);
        table->selectRow(1);
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("240118;B"));
        QScrollBar *scroll = table->verticalScrollBar();
        // A table with nothing to scroll would keep its position whatever the refresh does, and
        // the check after it would prove nothing.
        QVERIFY(scroll->maximum() > 0);
        scroll->setValue(scroll->maximum() / 2);
        const int scrolled = scroll->value();

        // A new order that sorts before the selected one, and a piece found
        // broken.
        QSignalSpy shown(&window, &ShiftReportWindow::reportShown);
        // "2400" sorts before "240117" and becomes row 0, which moves the selected order from row
        // 1 to row 2. A selection kept by row number would then point to 240117.
        writeCutEntry(fixture.database,
                      entry(QStringLiteral("2024-01-18 10:00:00"), QStringLiteral("2400"), 1, 500, Cut, 1));
        QVERIFY(writeBrokenPiece(fixture.database, broken(QStringLiteral("2024-01-18 10:05:00"), Own, Own, 1, 1000, 500,
                                                          QStringLiteral("Трещина"))));
        // Stops 100 ms short of the refresh, and no read may have begun. The next step of 100 ms
        // completes the interval exactly.
        clock.advance(ShiftReportWindow::RefreshMs - 100);
        QVERIFY(!window.isReading());
        QCOMPARE(shown.count(), 0);
        clock.advance(100);
        // Moving the clock only starts the read; its result comes through the event loop, so the
        // count is polled.
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(table->rowCount(), 24);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("2400"));
        // The selection holds an item for each selected cell, all in one row, so the first is
        // enough to find the order.
        const QList<QTableWidgetItem *> selected = table->selectedItems();
        QVERIFY(!selected.isEmpty());
        QCOMPARE(table->item(selected.first()->row(), 0)->text(), QStringLiteral("240118;B"));
        QCOMPARE(scroll->value(), scrolled);
        // The hours now end at 10, and the last four characters are that hour with the new cut.
        QCOMPARE(hoursText(window.report().hours).right(4), QStringLiteral("10:1"));
        QCOMPARE(window.breakageNotice->text().replace(QChar(0xA0), u' '),
                 QStringLiteral("Бой: 1 шт., 0,50 м² — Трещина: 1 шт., 0,50 м²."));

        // Hidden, it asks for nothing: no read waits and none came.
        window.hide();
        // A cut that a read would turn into a 25th row, so the unchanged 24 below shows that none
        // took place.
        writeCutEntry(fixture.database,
                      entry(QStringLiteral("2024-01-18 11:00:00"), QStringLiteral("2401"), 1, 500, Cut, 1));
        clock.advance(3 * ShiftReportWindow::RefreshMs);
        QVERIFY(!window.isReading());
        QCOMPARE(shown.count(), 1);
        QCOMPARE(table->rowCount(), 24);
        QCOMPARE(fixture.messages.total(), 0);
    }

    // A read that fails while the window is open shows once and stops the
    // refresh, the report shown stays; "Показать" reads again and starts it.
    void windowReadFailsOnce()
    {
        VirtualClock clock;
        ReportWindowFixture fixture;
        QVERIFY(fixture.open(TwoDays, JobSizes, Breaks));
        ShiftReportWindow &window = *fixture.window;
        // The connection goes away while the window stays open, so the next refresh is the first
        // read to fail.
        fixture.database.disconnect();
        clock.advance(ShiftReportWindow::RefreshMs);
        QTRY_VERIFY(!window.isReading());
        QCOMPARE(fixture.messages.errors.size(), 1);
        // Time for three more refreshes. Had the failure not stopped them, each would add an
        // error.
        clock.advance(3 * ShiftReportWindow::RefreshMs);
        QVERIFY(!window.isReading());
        QCOMPARE(fixture.messages.errors.size(), 1);
        // The two orders and the totals of the last good read are still there; a failed read must
        // not empty the table.
        QCOMPARE(window.reportTable->rowCount(), 3);
        QVERIFY(window.breakageNotice->isVisible());

        fixture.database.reconnect();
        QSignalSpy shown(&window, &ShiftReportWindow::reportShown);
        window.showButton->click();
        QVERIFY(shown.wait(30000));
        // The button's read is the first reportShown. A second one after a full interval shows
        // that the successful read has started the refresh again, which reconnecting alone is not
        // asked to do.
        clock.advance(ShiftReportWindow::RefreshMs);
        QTRY_COMPARE(shown.count(), 2);
        QCOMPARE(fixture.messages.errors.size(), 1);
    }

    // The pieces marked broken in the report's span, as the command writes
    // them after the orders' lines of its CSV file; the station's own file
    // counts the pieces it cut. The orders' part stays what it was byte for
    // byte.
    void breakageInReport_data()
    {
        QTest::addColumn<QList<BrokenPiece>>("breaks");
        QTest::addColumn<QStringList>("breakageLines");
        // Without broken pieces nothing follows the orders, not even the captions of the breakage
        // part.
        QTest::newRow("no breaks: the report as before") << QList<BrokenPiece>{} << QStringList();
        // Each line is reason, pieces, area and pieces without width. The chipped pieces give 0.5
        // + 0.8 = 1,30. The crack has no width, so its area is blank and its last cell 1. The
        // fourth piece, cut by the other station, is left out by mid(0, 3).
        QTest::newRow("two reasons, one piece without width")
            << Breaks.mid(0, 3)
            << QStringList{QStringLiteral("Скол кромки;2;1,30;0"), QStringLiteral("Трещина;1;;1"),
                           QStringLiteral("Итого;3;1,30;1")};
        // The piece this station cut counts although the other one marked it: 1000 x 500 is 0,50.
        // Breaks[3] is the reverse case, marked here but cut there, and must not appear.
        QTest::newRow("found broken at another station: the cutting one's")
            << QList<BrokenPiece>{broken(QStringLiteral("2024-01-17 09:00:00"), Other, Own, 1, 1000, 500,
                                         QStringLiteral("Царапина")),
                                  Breaks[3]}
            << QStringList{QStringLiteral("Царапина;1;0,50;0"), QStringLiteral("Итого;1;0,50;0")};
        // Only the middle piece is inside: the last second of the end day belongs to the span and
        // the midnight after it does not. 600 x 500 gives 0,30.
        QTest::newRow("outside the span: the days before and after")
            << QList<BrokenPiece>{broken(QStringLiteral("2024-01-16 23:59:59"), Own, Own, 1, 1000, 500,
                                         QStringLiteral("Другое")),
                                  broken(QStringLiteral("2024-01-18 23:59:59"), Own, Own, 2, 600, 500,
                                         QStringLiteral("Другое")),
                                  broken(QStringLiteral("2024-01-19 00:00:00"), Own, Own, 3, 800, 500,
                                         QStringLiteral("Другое"))}
            << QStringList{QStringLiteral("Другое;1;0,30;0"), QStringLiteral("Итого;1;0,30;0")};
    }
    void breakageInReport()
    {
        QFETCH(QList<BrokenPiece>, breaks);
        QFETCH(QStringList, breakageLines);
        TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        {
            // The inner block ends this connection before the command opens the database for
            // itself.
            StationDatabase database;
            database.connect(station.databasePath());
            fillStation(database, TwoDays, JobSizes, breaks);
        }
        const QString csv = station.path(QStringLiteral("smena.csv"));
        const CommandRun run = report(
            {QStringLiteral("--report"), QStringLiteral("--from"), QStringLiteral("17.01.2024"), QStringLiteral("--to"),
             QStringLiteral("18.01.2024"), QStringLiteral("--dir"), station.dir(), QStringLiteral("--csv"), csv});
        QCOMPARE(run.code, 0);
        QFile written(csv);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // Summarised without any breakage, so the file must begin with exactly the bytes it would
        // have if no piece had been broken.
        const QByteArray orders = reportCsv(summariseCuts(TwoDays, JobSizes));
        QVERIFY2(bytes.startsWith(orders), bytes.constData());
        QByteArray expected;
        // The empty string at the head of the list becomes an empty line between the two parts,
        // since the orders' part already ends in CR LF. With no breakage lines expected stays
        // empty, and the file must end where the orders do.
        if (!breakageLines.isEmpty())
            expected =
                (QStringList{QString(), QStringLiteral("Бой, причина;Штук;Площадь, м²;Без ширины")} + breakageLines)
                    .join(QStringLiteral("\r\n"))
                    .toUtf8() +
                "\r\n";
        QCOMPARE(bytes.mid(orders.size()), expected);
        // The terminal shows the same lines, aligned.
        QCOMPARE(run.out.contains(QStringLiteral("Бой, причина")), !breakageLines.isEmpty());
        // Only the reason, the text before the first ";", is looked for, as the terminal aligns
        // its columns instead of separating them with ";".
        for (const QString &line : breakageLines)
            QVERIFY2(run.out.contains(line.section(u';', 0, 0)), qPrintable(run.out));
    }

    // The command on a real station database: the span of days, a span
    // without cuts, dates that do not parse, a database from before the record.
    void reportCommand()
    {
        TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        {
            StationDatabase database;
            database.connect(station.databasePath());
            fillStation(database, TwoDays, JobSizes);
        }
        const QString dir = station.dir();
        const QString csv = station.path(QStringLiteral("smena.csv"));

        // The same day in both accepted forms as first and last day: the span includes its end,
        // and each option takes either form.
        CommandRun run = report({QStringLiteral("--report"), QStringLiteral("--from"), QStringLiteral("17.01.2024"),
                                 QStringLiteral("--to"), QStringLiteral("2024-01-17"), QStringLiteral("--dir"), dir,
                                 QStringLiteral("--csv"), csv});
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.contains(QStringLiteral("240117")) && !run.out.contains(QStringLiteral("240118")),
                 qPrintable(run.out));
        QFile written(csv);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The first five entries of TwoDays are those of the 17th.
        QCOMPARE(written.readAll(), reportCsv(summariseCuts(TwoDays.mid(0, 5), JobSizes)));

        // A span without cuts is a normal result: the command exits with 0 and prints a notice in
        // place of a table.
        run = report({QStringLiteral("--report"), QStringLiteral("--from"), QStringLiteral("2023-01-01"),
                      QStringLiteral("--to"), QStringLiteral("2023-12-31"), QStringLiteral("--dir"), dir});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out.trimmed(), noCutsText());

        run = report({QStringLiteral("--report"), QStringLiteral("--from"), QStringLiteral("17/01/2024"),
                      QStringLiteral("--dir"), dir});
        // A date that does not parse gives its own exit code, and the message, on the error
        // stream, repeats the text as it was typed.
        QCOMPARE(run.code, 2);
        QCOMPARE(run.err.trimmed(), reportDateError(QStringLiteral("17/01/2024")));

        // Turns the database into one from before the record of cuts. The trigger goes first
        // because it belongs to the table. isql() returns its output as text, so a failure has to
        // be looked for in there.
        const QString dropped = station.isql(QStringLiteral("DROP TRIGGER CUTS_BI; DROP TABLE CUTS; COMMIT;"));
        QVERIFY2(!dropped.contains(QStringLiteral("failed")), qPrintable(dropped));
        run = report({QStringLiteral("--report"), QStringLiteral("--dir"), dir});
        // A database without the table is reported like one without cuts, with exit code 0 and the
        // same notice.
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out.trimmed(), noCutsText());
    }
};

// The class is declared in this source file with Q_OBJECT, so the .moc file made for it has to be
// included after it; without that the meta-object is undefined when linking.
QTEST_MAIN(ShiftReportTest)
#include "tst_shift_report.moc"
