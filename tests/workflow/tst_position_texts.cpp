#include "core/station_error.h"
#include "workflow/position_entries.h"

#include <QFile>
#include <QListWidgetItem>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class PositionEntriesTest : public QObject
{
    Q_OBJECT
private slots:
    void positionEntry_data()
    {
        QTest::addColumn<int>("num");
        QTest::addColumn<QString>("target");
        QTest::addColumn<double>("mm");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("picture");
        QTest::newRow("one digit gets a leading zero")
            << 7 << QStringLiteral("1234,5") << 1234.5 << QStringLiteral("07 1234,5")
            << QStringLiteral("123456_07.png");
        QTest::newRow("9") << 9 << QStringLiteral("1200") << 1200.0 << QStringLiteral("09 1200")
                           << QStringLiteral("123456_09.png");
        QTest::newRow("10") << 10 << QStringLiteral("1200") << 1200.0 << QStringLiteral("10 1200")
                            << QStringLiteral("123456_10.png");
        QTest::newRow("99") << 99 << QStringLiteral("350") << 350.0 << QStringLiteral("99 350")
                            << QStringLiteral("123456_99.png");
        QTest::newRow("100 and up as they are") << 100 << QStringLiteral("420,5") << 420.5
                                                << QStringLiteral("100 420,5") << QStringLiteral("123456_100.png");
    }
    void positionEntry()
    {
        QFETCH(int, num);
        QFETCH(QString, target);
        QFETCH(double, mm);
        QFETCH(QString, text);
        QFETCH(QString, picture);
        const std::unique_ptr<QListWidgetItem> item(makePositionItem(num, target));
        QCOMPARE(item->text(), text);
        QCOMPARE(positionNumberOf(item.get()), num);
        QCOMPARE(double(positionTargetOf(item.get())), mm);
        QCOMPARE(picturePath(QStringLiteral("/jobs/week3/123456.txt"), QStringLiteral("123456"), num),
                 QStringLiteral("/jobs/week3/") + picture);
    }

    void pictureFoundWhateverTheCase()
    {
        // The optimiser names pictures on Windows, where case does not matter.
        QTemporaryDir dir;
        QFile picture(dir.filePath(QStringLiteral("ab12CD_07.PNG")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        QCOMPARE(picturePath(dir.filePath(QStringLiteral("AB12CD.txt")), QStringLiteral("AB12CD"), 7),
                 picture.fileName());
    }

    void unreadableEntriesFail()
    {
        // A missing K1 leaves the entry without a target; no entry at all is
        // the list's index error.
        const std::unique_ptr<QListWidgetItem> noTarget(makePositionItem(3, QString()));
        QVERIFY_THROWS_EXCEPTION(StationError, positionTargetOf(noTarget.get()));
        QVERIFY_THROWS_EXCEPTION(StationError, positionNumberOf(nullptr));
        QVERIFY_THROWS_EXCEPTION(StationError, orderIdOf(nullptr));
        const QListWidgetItem plain(QStringLiteral("07 1234,5"));
        QVERIFY_THROWS_EXCEPTION(StationError, positionNumberOf(&plain));
    }

    void orderEntry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("tag");
        QTest::newRow("six characters") << QStringLiteral("123456") << 42 << QStringLiteral("123456");
        QTest::newRow("short name") << QStringLiteral("ab") << 7 << QStringLiteral("ab");
        QTest::newRow("long name keeps its id")
            << QStringLiteral("Заказ-2024-017") << 12345 << QStringLiteral("Заказ-");
        QTest::newRow("blanks around the tag") << QStringLiteral(" 12 34") << 3 << QStringLiteral("12 34");
    }
    void orderEntry()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QFETCH(QString, tag);
        const std::unique_ptr<QListWidgetItem> item(makeOrderItem(id, name));
        QCOMPARE(item->text(), name + QString(25, u' ') + QString::number(id));
        QCOMPARE(orderIdOf(item.get()), QString::number(id));
        QCOMPARE(orderTagOf(item.get()), tag);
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
        QTest::newRow("exactly five fields")
            << QStringLiteral("a;b;c;d;e") << QStringLiteral(" ") << QStringLiteral("Лист: bXc e");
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
        QTest::newRow("empty") << QString();
        QTest::newRow("four fields") << QStringLiteral("a;b;c;d");
        // A ";" at the very end makes no empty last field.
        QTest::newRow("four fields and a trailing separator") << QStringLiteral("a;b;c;d;");
    }
    void shortCommentFails()
    {
        QFETCH(QString, comment);
        QVERIFY_THROWS_EXCEPTION(StationError, sheetText(comment, QStringLiteral(" ")));
    }
};

QTEST_MAIN(PositionEntriesTest)
#include "tst_position_entries.moc"
