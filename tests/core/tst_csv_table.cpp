#include "core/csv_table.h"

#include <QTest>

// Cells as a spreadsheet set up for Russian must read them back: plain cells
// as they are, separators and quotes quoted, and a name from a job file that
// starts like a formula kept as text.
class CsvTableTest : public QObject
{
    Q_OBJECT

private slots:
    void cells_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << QStringLiteral("240117") << QStringLiteral("240117");
        QTest::newRow("separator") << QStringLiteral("240118;B") << QStringLiteral("\"240118;B\"");
        QTest::newRow("quote") << QStringLiteral("ST\"12") << QStringLiteral("\"ST\"\"12\"");
        QTest::newRow("line break") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
        QTest::newRow("equals") << QStringLiteral("=HYPERLINK(\"x\")") << QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\"");
        QTest::newRow("plus") << QStringLiteral("+1") << QStringLiteral("\"'+1\"");
        QTest::newRow("minus") << QStringLiteral("-2+3") << QStringLiteral("\"'-2+3\"");
        QTest::newRow("at") << QStringLiteral("@SUM(A1)") << QStringLiteral("\"'@SUM(A1)\"");
        QTest::newRow("tab") << QStringLiteral("\t=1") << QStringLiteral("\"'\t=1\"");
        QTest::newRow("markup stays text")
            << QStringLiteral("<script>alert(1)</script>") << QStringLiteral("<script>alert(1)</script>");
        QTest::newRow("empty") << QString() << QString();
    }
    void cells()
    {
        QFETCH(QString, cell);
        QFETCH(QString, written);
        const QByteArray csv = csvTable({{cell, QStringLiteral("1")}});
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(csv.mid(3)), written + QStringLiteral(";1\r\n"));
    }
};

QTEST_APPLESS_MAIN(CsvTableTest)
#include "tst_csv_table.moc"
