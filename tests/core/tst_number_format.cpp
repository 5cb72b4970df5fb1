/*
 * Pins down how numbers become text and text becomes numbers, with a decimal comma whatever the
 * locale of the process. general() and fixed() write. parseReal() and parseInt() read strictly and
 * throw StationError for text they refuse, so the tables mark each input as valid or not. Halves
 * round to the even neighbour.
 */
#include "core/number_format.h"
#include "core/station_error.h"

#include <QTest>

#include <clocale>

class TestNumberFormat : public QObject
{
    Q_OBJECT
private slots:
    void general_data()
    {
        QTest::addColumn<long double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction") << 1234.5L << QStringLiteral("1234,5");
        QTest::newRow("whole") << 1200.0L << QStringLiteral("1200");
        QTest::newRow("zero") << 0.0L << QStringLiteral("0");
        QTest::newRow("negative") << -12.25L << QStringLiteral("-12,25");
        QTest::newRow("fifteen digits") << 123456789012345.0L << QStringLiteral("123456789012345");
        // At most 15 significant digits are kept, so the sixteenth is rounded in: ...3456 becomes
        // ...346. The exponent has neither a plus sign nor leading zeros.
        QTest::newRow("sixteen digits go scientific") << 1234567890123456.0L << QStringLiteral("1,23456789012346E15");
        QTest::newRow("tiny goes scientific") << 0.00001L << QStringLiteral("1E-5");
        QTest::newRow("small stays fixed") << 0.0001L << QStringLiteral("0,0001");
        // The binary sum is not exactly 0.3; rounding to 15 digits and dropping trailing zeros
        // gives "0,3".
        QTest::newRow("binary noise rounded away") << (0.1L + 0.2L) << QStringLiteral("0,3");
    }
    void general()
    {
        QFETCH(long double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberFormat::general(value), text);
    }

    // The machine's own locale must not leak into the station's texts.
    void generalIgnoresTheMachineLocale()
    {
        const char *previous = std::setlocale(LC_NUMERIC, nullptr);
        // A later setlocale() call may overwrite the string it returned earlier, so the name is
        // copied before the locale is changed.
        const QByteArray saved = previous ? QByteArray(previous) : QByteArray("C");
        // If both calls fail the locale is unchanged, so the skip has nothing to restore.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
            QSKIP("no comma locale installed on this machine");
        const QString text = NumberFormat::general(2.5L);
        // Restored before the comparison, because a failing QCOMPARE leaves the function and later
        // tests would run under the foreign locale.
        std::setlocale(LC_NUMERIC, saved.constData());
        QCOMPARE(text, QStringLiteral("2,5"));
    }

    void parseReal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<long double>("value");
        QTest::newRow("comma") << QStringLiteral("1234,5") << true << 1234.5L;
        QTest::newRow("whole") << QStringLiteral("1500") << true << 1500.0L;
        QTest::newRow("blanks around") << QStringLiteral(" 12,5 ") << true << 12.5L;
        QTest::newRow("sign and exponent") << QStringLiteral("-1,5E3") << true << -1500.0L;
        QTest::newRow("leading comma") << QStringLiteral(",5") << true << 0.5L;
        // The loader of station settings takes a point as well as a comma; this parser takes only
        // the comma.
        QTest::newRow("point is not the separator") << QStringLiteral("1234.5") << false << 0.0L;
        QTest::newRow("two commas") << QStringLiteral("1,2,3") << false << 0.0L;
        QTest::newRow("only a comma") << QStringLiteral(",") << false << 0.0L;
        QTest::newRow("empty") << QString() << false << 0.0L;
        QTest::newRow("letters") << QStringLiteral("12a") << false << 0.0L;
    }
    void parseReal()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(long double, value);
        if (!valid) {
            // The value column means nothing for refused texts. The return keeps the comparison
            // below from calling the parser again, where the exception would escape the test.
            QVERIFY_THROWS_EXCEPTION(StationError, NumberFormat::parseReal(text));
            return;
        }
        // Exact equality is fine here because every valid value in the table, such as 1234.5 or
        // 0.5, has an exact binary form.
        QCOMPARE(NumberFormat::parseReal(text), value);
    }

    void parseInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << QStringLiteral("6000") << true << 6000;
        QTest::newRow("negative") << QStringLiteral("-5") << true << -5;
        QTest::newRow("leading blanks") << QStringLiteral("  42") << true << 42;
        QTest::newRow("largest") << QStringLiteral("2147483647") << true << 2147483647;
        // One more than the largest int must be refused, not wrapped round to a negative number.
        QTest::newRow("overflow") << QStringLiteral("2147483648") << false << 0;
        QTest::newRow("plus sign") << QStringLiteral("+7") << true << 7;
        // One line end straight after the digits is tolerated, while a trailing blank is not, and
        // blanks are welcome only in front.
        QTest::newRow("a line end closing the digits") << QStringLiteral("42\n") << true << 42;
        QTest::newRow("text after a line end") << QStringLiteral("42\n1") << false << 0;
        QTest::newRow("trailing blank") << QStringLiteral("42 ") << false << 0;
        QTest::newRow("blank after the sign") << QStringLiteral("- 5") << false << 0;
        QTest::newRow("sign alone") << QStringLiteral("-") << false << 0;
        // Written as a long long and then narrowed, since 2147483648 without its sign does not fit
        // an int.
        QTest::newRow("smallest") << QStringLiteral("-2147483648") << true << int(-2147483648LL);
        // Too large even for a 64-bit intermediate, so a range check made after such a conversion
        // would not be enough.
        QTest::newRow("beyond 64 bits") << QStringLiteral("99999999999999999999") << false << 0;
        QTest::newRow("leading tab") << QStringLiteral("\t42") << false << 0;
        // Unicode counts these two characters as the digits 4 and 2, but only ASCII digits are
        // accepted.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf16(u"\u0664\u0662") << false << 0;
        QTest::newRow("decimal point") << QStringLiteral("12.5") << false << 0;
        QTest::newRow("empty") << QString() << false << 0;
        // readIniParam() returns this text for a missing parameter, so a missing number shows up
        // as an error here and not as some value.
        QTest::newRow("the INI default text")
            << QStringLiteral("Ошибка в названии параметров : MAIN = smeschenie") << false << 0;
    }
    void parseInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(StationError, NumberFormat::parseInt(text));
            return;
        }
        QCOMPARE(NumberFormat::parseInt(text), value);
    }

    void errorTextNamesTheValue()
    {
        try {
            NumberFormat::parseInt(QStringLiteral("abc"));
            QFAIL("no error");
        } catch (const StationError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Значение \"abc\" не целое число. Введите целое число, без дробной части."));
        }
    }

    void roundHalfEven()
    {
        // Ties go to the even neighbour: 12.5 down to 12, 13.5 up to 14, -2.5 to -2. 2.6 is no tie
        // and simply goes to the nearest, 3.
        QCOMPARE(NumberFormat::roundHalfEven(12.5L), 12.0L);
        QCOMPARE(NumberFormat::roundHalfEven(13.5L), 14.0L);
        QCOMPARE(NumberFormat::roundHalfEven(-2.5L), -2.0L);
        QCOMPARE(NumberFormat::roundHalfEven(2.6L), 3.0L);
    }

    void fixed() { QCOMPARE(NumberFormat::fixed(-0.5L, 1), QStringLiteral("-0,5")); }
};

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_number_format.moc"
