#include "app/report_command.h"
#include "app/shift_report.h"
#include "database/cut_record.h"
#include "database/station_database.h"
#include "tests/support/temp_station.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

CutEntry entry(const QString &time, const QString &order, int num, double target, PositionOutcome outcome,
               int positions)
{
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

struct CommandRun
{
    int code;
    QString out;
    QString err;
};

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
        QTest::newRow("no such day") << QStringLiteral("31.02.2024") << QDate();
        QTest::newRow("American") << QStringLiteral("01/17/2024") << QDate();
        QTest::newRow("words") << QStringLiteral("вчера") << QDate();
        QTest::newRow("empty") << QString() << QDate();
    }
    void reportDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(parseReportDate(text).value_or(QDate()), date);
    }

    void ordersAndTotals()
    {
        const ShiftReport summary = summariseCuts(TwoDays);
        QCOMPARE(summary.orders.size(), 2);
        QCOMPARE(reportCells(summary.orders[0]),
                 QStringList({QStringLiteral("240117"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("0"),
                              QStringLiteral("17.01.2024 07:10:00"), QStringLiteral("17.01.2024 07:14:00")}));
        QCOMPARE(reportCells(summary.orders[1]),
                 QStringList({QStringLiteral("240118;B"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"),
                              QStringLiteral("18.01.2024 08:00:00"), QStringLiteral("18.01.2024 08:00:00")}));
        QCOMPARE(reportCells(summary.total),
                 QStringList({QStringLiteral("Итого"), QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("1"),
                              QStringLiteral("17.01.2024 07:10:00"), QStringLiteral("18.01.2024 08:00:00")}));
    }

    // Byte for byte what a spreadsheet opens: BOM, ";" between the cells, a
    // cell holding ";" quoted, CR LF.
    void csvOpensInASpreadsheet()
    {
        const QByteArray csv = reportCsv(summariseCuts(TwoDays));
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 5); // captions, two orders, totals, and the end of the last line
        QCOMPARE(lines[0], QStringLiteral("Заказ;Позиций;Порезано;Пропущено;Первый рез;Последний рез"));
        QCOMPARE(lines[2], QStringLiteral("\"240118;B\";2;1;1;18.01.2024 08:00:00;18.01.2024 08:00:00"));
        QCOMPARE(lines[3], QStringLiteral("Итого;5;4;1;17.01.2024 07:10:00;18.01.2024 08:00:00"));
        QVERIFY(lines[4].isEmpty());
    }

    // The command on a real station database: the span of days, a span
    // without cuts, dates that do not parse, a database from before the record.
    void reportCommand()
    {
        TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        {
            StationDatabase database;
            database.connect(station.databasePath(), QStringLiteral("plumbfox7"));
            for (const CutEntry &cut : TwoDays)
                writeCutEntry(database, cut);
        }
        const QString dir = station.dir();
        const QString csv = station.path(QStringLiteral("smena.csv"));

        CommandRun run = report({QStringLiteral("--report"), QStringLiteral("--from"), QStringLiteral("17.01.2024"),
                                 QStringLiteral("--to"), QStringLiteral("2024-01-17"), QStringLiteral("--dir"), dir,
                                 QStringLiteral("--csv"), csv});
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.contains(QStringLiteral("240117")) && !run.out.contains(QStringLiteral("240118")),
                 qPrintable(run.out));
        QFile written(csv);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), reportCsv(summariseCuts(TwoDays.mid(0, 5))));

        run = report({QStringLiteral("--report"), QStringLiteral("--from"), QStringLiteral("2023-01-01"),
                      QStringLiteral("--to"), QStringLiteral("2023-12-31"), QStringLiteral("--dir"), dir});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out.trimmed(), noCutsText());

        run = report({QStringLiteral("--report"), QStringLiteral("--from"), QStringLiteral("17/01/2024"),
                      QStringLiteral("--dir"), dir});
        QCOMPARE(run.code, 2);
        QCOMPARE(run.err.trimmed(), reportDateError(QStringLiteral("17/01/2024")));

        const QString dropped = station.isql(QStringLiteral("DROP TRIGGER CUTS_BI; DROP TABLE CUTS; COMMIT;"));
        QVERIFY2(!dropped.contains(QStringLiteral("failed")), qPrintable(dropped));
        run = report({QStringLiteral("--report"), QStringLiteral("--dir"), dir});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out.trimmed(), noCutsText());
    }
};

QTEST_GUILESS_MAIN(ShiftReportTest)
#include "tst_shift_report.moc"
