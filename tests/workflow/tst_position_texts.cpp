/*
 * Checks the texts the station builds for its lists and labels: a position's entry and picture
 * path, an order's entry and tag, and the sheet line. Each table-driven test is a pair: a slot
 * ending in _data fills the columns, and Qt Test then runs the slot of the same name once per row.
 * QFETCH finds a column by name and type, so both slots of a pair have to change together. No
 * database or machine is involved; only the picture-case test creates a file, in a temporary
 * folder.
 */
#include "core/station_error.h"
#include "workflow/position_texts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class PositionTextsTest : public QObject
{
    Q_OBJECT
private slots:
    void positionEntry_data()
    {
        QTest::addColumn<int>("num");
        QTest::addColumn<double>("mm");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("picture");
        // Two digits are the least width, in the entry and the picture name alike: 7 becomes "07",
        // while 100 further down stays "100". The millimetres take a decimal comma and lose a zero
        // fraction, so 1234.5 reads "1234,5" and 1200.0 reads "1200".
        QTest::newRow("one digit gets a leading zero")
            << 7 << 1234.5 << QStringLiteral("07 1234,5") << QStringLiteral("123456_07.png");
        QTest::newRow("9") << 9 << 1200.0 << QStringLiteral("09 1200") << QStringLiteral("123456_09.png");
        QTest::newRow("10") << 10 << 1200.0 << QStringLiteral("10 1200") << QStringLiteral("123456_10.png");
        QTest::newRow("99") << 99 << 350.0 << QStringLiteral("99 350") << QStringLiteral("123456_99.png");
        QTest::newRow("100 and up as they are")
            << 100 << 420.5 << QStringLiteral("100 420,5") << QStringLiteral("123456_100.png");
    }
    void positionEntry()
    {
        QFETCH(int, num);
        QFETCH(double, mm);
        QFETCH(QString, text);
        QFETCH(QString, picture);
        QCOMPARE(positionEntryText(num, mm), text);
        // The test makes no such folder, so this also fixes what comes back when there is no
        // picture on disk: the plain path beside the job file.
        QCOMPARE(picturePath(QStringLiteral("/jobs/week3/123456.txt"), QStringLiteral("123456"), num),
                 QStringLiteral("/jobs/week3/") + picture);
    }

    void positionWithoutTarget()
    {
        // A missing K1: the entry shows the number and nothing after the space.
        QCOMPARE(positionEntryText(3, std::nullopt), QStringLiteral("03 "));
    }

    void pictureFoundWhateverTheCase()
    {
        // The optimiser names pictures on Windows, where case does not matter.
        QTemporaryDir dir;
        QFile picture(dir.filePath(QStringLiteral("ab12CD_07.PNG")));
        // Opening for writing is what creates the file. The path expected back carries the
        // spelling on disk, not the one built from the order's name.
        QVERIFY(picture.open(QIODevice::WriteOnly));
        QCOMPARE(picturePath(dir.filePath(QStringLiteral("AB12CD.txt")), QStringLiteral("AB12CD"), 7),
                 picture.fileName());
    }

    void orderEntry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("tag");
        QTest::newRow("six characters") << QStringLiteral("123456") << 42 << QStringLiteral("123456");
        QTest::newRow("short name") << QStringLiteral("ab") << 7 << QStringLiteral("ab");
        // The tag holds at most six characters, counted as characters and not as bytes of the
        // Cyrillic text, while the entry keeps the whole name and the whole id.
        QTest::newRow("long name keeps its id")
            << QStringLiteral("Заказ-2024-017") << 12345 << QStringLiteral("Заказ-");
        // Only the outer blanks go; the one inside the tag stays.
        QTest::newRow("blanks around the tag") << QStringLiteral(" 12 34") << 3 << QStringLiteral("12 34");
    }
    void orderEntry()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QFETCH(QString, tag);
        // The id comes last, behind 25 blanks, whatever the length of the name.
        QCOMPARE(orderEntryText(id, name), name + QString(25, u' ') + QString::number(id));
        QCOMPARE(orderTag(id, name), tag);
    }

    void sheet_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("after a load") << QStringLiteral("240117;6000;3210;1;4M1;ООО Стекло") << QStringLiteral("  ")
                                      << QStringLiteral("Лист: 6000X3210  4M1");
        QTest::newRow("after next or a click") << QStringLiteral("240117;6000;3210;1;4M1;ООО Стекло")
                                               << QStringLiteral(" ") << QStringLiteral("Лист: 6000X3210 4M1");
        QTest::newRow("blanks around fields") << QStringLiteral("x; 6000 ;3210 ; 9 ;  4M1 ") << QStringLiteral(" ")
                                              << QStringLiteral("Лист: 6000X3210 4M1");
        // Shows which fields are used: counted from 0, fields 1 and 2 are joined by "X" and field
        // 4 follows the separator; 0 and 3 are left out.
        QTest::newRow("exactly five fields")
            << QStringLiteral("a;b;c;d;e") << QStringLiteral(" ") << QStringLiteral("Лист: bXc e");
        // Empty fields still count towards the five, so this line is accepted and leaves just the
        // fixed parts and the separator.
        QTest::newRow("empty fields") << QStringLiteral(";;;;;") << QStringLiteral(" ") << QStringLiteral("Лист: X ");
    }
    void sheet()
    {
        QFETCH(QString, comment);
        QFETCH(QString, separator);
        QFETCH(QString, sheet);
        QCOMPARE(sheetText(comment, separator), sheet);
    }

    void shortCommentFails_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("fields");
        // An empty line has no fields at all, where a plain split would count one empty field.
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("four fields") << QStringLiteral("a;b;c;d") << 4;
        // A ";" at the very end makes no empty last field.
        QTest::newRow("four fields and a trailing separator") << QStringLiteral("a;b;c;d;") << 4;
    }
    void shortCommentFails()
    {
        QFETCH(QString, comment);
        QFETCH(int, fields);
        // The operator is told how many fields the line needs and has.
        const QString expected = QStringLiteral("нужно не меньше 5, а в ней %1.").arg(fields);
        try {
            // Only a StationError counts as the refusal; another type of exception is not caught
            // here.
            sheetText(comment, QStringLiteral(" "));
            QFAIL("a short sheet line was accepted");
        } catch (const StationError &error) {
            QVERIFY2(error.message().contains(expected), qPrintable(error.message()));
        }
    }
};

QTEST_MAIN(PositionTextsTest)
#include "tst_position_texts.moc"
