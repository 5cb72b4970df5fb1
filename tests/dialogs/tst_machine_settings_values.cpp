/*
 * Calls the conversion functions behind the machine settings window directly, without a window or
 * database. Entered or stored text goes in, and a number, a text to store or a slider position
 * comes out; text that cannot be used must raise StationError. Each test reads its rows from its
 * _data partner, where a flag or a reserved value in the expected column marks the rows that must
 * throw.
 */
#include "core/station_error.h"
#include "core/station_settings.h"
#include "dialogs/machine_settings_values.h"
#include "tests/support/axis_fixture.h"

#include <QTest>

class TestMachineSettingsValues : public QObject
{
    Q_OBJECT

private slots:
    void zeroEntry_data();
    void zeroEntry();
    void maxLength_data();
    void maxLength();
    void speedSlider_data();
    void speedSlider();
    void speedPercent_data();
    void speedPercent();
};

void TestMachineSettingsValues::zeroEntry_data()
{
    QTest::addColumn<QString>("entry");
    // A flag of its own is needed because no number is free to mean "refused": negative values are
    // valid here. The mm column is ignored when it is false.
    QTest::addColumn<bool>("converts");
    QTest::addColumn<double>("mm");

    QTest::newRow("one decimal") << QStringLiteral("1234.5") << true << 1234.5;
    QTest::newRow("whole") << QStringLiteral("1234") << true << 1234.0;
    // Every decimal counts as typed, not as tenths.
    QTest::newRow("two decimals") << QStringLiteral("1234.56") << true << 1234.56;
    QTest::newRow("point first") << QStringLiteral(".5") << true << 0.5;
    QTest::newRow("negative") << QStringLiteral("-3.5") << true << -3.5;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("letters") << QStringLiteral("abc") << false << 0.0;
    QTest::newRow("two points") << QStringLiteral("1.2.3") << false << 0.0;
    QTest::newRow("point alone") << QStringLiteral(".") << false << 0.0;
    QTest::newRow("trailing letter") << QStringLiteral("12a") << false << 0.0;
}

void TestMachineSettingsValues::zeroEntry()
{
    QFETCH(QString, entry);
    QFETCH(bool, converts);
    QFETCH(double, mm);
    if (!converts) {
        // Fails if nothing is thrown and also if something other than StationError is.
        QVERIFY_THROWS_EXCEPTION(StationError, zeroEntryMm(entry));
        return;
    }
    QCOMPARE(double(zeroEntryMm(entry)), mm);
}

void TestMachineSettingsValues::maxLength_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("stored"); // empty: refused

    QTest::newRow("whole") << QStringLiteral("1500") << QStringLiteral("1500");
    // The leading blank is dropped, so the stored text is the number alone.
    QTest::newRow("blank before") << QStringLiteral(" 1500") << QStringLiteral("1500");
    // Millimetres, whatever the axis: only MAX_L's own 32-bit reading limits it.
    QTest::newRow("beyond the axis counter") << QStringLiteral("68000000") << QStringLiteral("68000000");
    QTest::newRow("negative") << QStringLiteral("-68000000") << QStringLiteral("-68000000");
    // The box is read with "," as decimal separator, and the window has
    // turned a typed "," into "." already.
    QTest::newRow("fraction") << QStringLiteral("1500.5") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("letters") << QStringLiteral("abc") << QString();
    // 99999999999 is above 2147483647, the largest signed 32-bit number, while 68000000 still
    // fits.
    QTest::newRow("beyond a 32-bit setting") << QStringLiteral("99999999999") << QString();
}

void TestMachineSettingsValues::maxLength()
{
    QFETCH(QString, entry);
    QFETCH(QString, stored);
    if (stored.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(StationError, maxLengthFromEntry(entry));
        return;
    }
    QCOMPARE(maxLengthFromEntry(entry), stored);
}

void TestMachineSettingsValues::speedSlider_data()
{
    QTest::addColumn<QString>("speedDefault");
    // -1 is free as a mark because valid speeds are held between 100 and 25000: 30000 becomes
    // 25000 and 50 becomes 100.
    QTest::addColumn<int>("position"); // -1: not an integer

    QTest::newRow("inside") << QStringLiteral("12500") << 12500;
    QTest::newRow("above the top") << QStringLiteral("30000") << 25000;
    QTest::newRow("below the bottom") << QStringLiteral("50") << 100;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("decimal") << QStringLiteral("12.5") << -1;
    QTest::newRow("letters") << QStringLiteral("fast") << -1;
}

void TestMachineSettingsValues::speedSlider()
{
    QFETCH(QString, speedDefault);
    QFETCH(int, position);
    if (position < 0) {
        QVERIFY_THROWS_EXCEPTION(StationError, speedSliderPosition(speedDefault));
        return;
    }
    QCOMPARE(speedSliderPosition(speedDefault), position);
}

// The percentage is the speed divided by 25000, rounded to a whole number with halves going to the
// even neighbour. So 375 is 1.5 and gives 2, 625 is 2.5 and also gives 2, where rounding halves up
// would give 3. Nothing is capped: 30000 gives 120.
void TestMachineSettingsValues::speedPercent_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("text");

    QTest::newRow("half") << 12500 << QStringLiteral("50 %");
    QTest::newRow("1.5 to even") << 375 << QStringLiteral("2 %");
    QTest::newRow("2.5 to even") << 625 << QStringLiteral("2 %");
    QTest::newRow("7.5 to even") << 1875 << QStringLiteral("8 %");
    QTest::newRow("below one half") << 50 << QStringLiteral("0 %");
    QTest::newRow("top") << 25000 << QStringLiteral("100 %");
    QTest::newRow("beyond the top") << 30000 << QStringLiteral("120 %");
}

void TestMachineSettingsValues::speedPercent()
{
    QFETCH(int, speed);
    QFETCH(QString, text);
    QCOMPARE(speedPercentText(speed), text);
}

// The functions need no widgets, so this main creates only a core application and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestMachineSettingsValues)
#include "tst_machine_settings_values.moc"
