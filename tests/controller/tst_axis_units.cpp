/*
 * Checks the conversions between millimetres and controller pulses, the limit of the 32-bit
 * position counter and the reading of single input bits. Table-driven slots come in pairs: Qt Test
 * runs the _data slot first, then the matching slot once for each row. The axis settings are built
 * afresh inside the slots and passed to free functions, so the slots share no state and can run in
 * any order.
 */
#include "controller/axis_units.h"
#include "core/handler_guard.h"
#include "core/station_error.h"
#include "core/station_settings.h"
#include "tests/support/axis_fixture.h"
#include "tests/support/recording_messages.h"

#include <QTest>

#include <cmath>
#include <limits>

// Several slots have the name of the function they test. Inside the class the plain name finds the
// slot, so calls to the function need the leading ::.
class AxisUnitsTest : public QObject
{
    Q_OBJECT
private slots:
    void mmToPulses_data()
    {
        QTest::addColumn<long double>("mm");
        QTest::addColumn<QString>("pulses");
        // The example axis has about 31.83098 pulses to the millimetre. The text is the whole part
        // of the product: 300 mm is 9549.30 pulses and becomes 9549.
        QTest::newRow("1000 mm is 31830.98 pulses, truncated") << 1000.0L << QStringLiteral("31830");
        QTest::newRow("300 mm") << 300.0L << QStringLiteral("9549");
        QTest::newRow("2500.5 mm") << 2500.5L << QStringLiteral("79593");
        QTest::newRow("zero") << 0.0L << QStringLiteral("0");
        QTest::newRow("negative truncates toward zero") << -1000.0L << QStringLiteral("-31830");
        QTest::newRow("less than a pulse") << 0.01L << QStringLiteral("0");
        QTest::newRow("1000.03 mm reaches the next pulse") << 1000.03L << QStringLiteral("31831");
    }
    void mmToPulses()
    {
        QFETCH(long double, mm);
        QFETCH(QString, pulses);
        QCOMPARE(::mmToPulses(exampleAxis(), mm), pulses);
    }

    // The controller counts positions in a signed 32-bit counter: about
    // 67465188.49 mm on the example axis either way. Beyond any 64-bit count
    // the length is still only "beyond", never an error.
    void axisCounter_data()
    {
        QTest::addColumn<long double>("mm");
        QTest::addColumn<bool>("fits");
        QTest::newRow("top of the counter") << 67465188.4L << true;
        QTest::newRow("past the top") << 67465188.6L << false;
        // The negative end reaches one count further than the positive one: -2147483648 pulses lie
        // at about -67465188.52 mm, so -67465188.5 still fits.
        QTest::newRow("bottom of the counter") << -67465188.5L << true;
        QTest::newRow("past the bottom") << -67465188.6L << false;
        QTest::newRow("beyond any 64-bit count") << 1e23L << false;
    }
    void axisCounter()
    {
        QFETCH(long double, mm);
        QFETCH(bool, fits);
        QCOMPARE(::fitsAxisCounter(exampleAxis(), mm), fits);
    }

    void pulsesToMm_data()
    {
        QTest::addColumn<int>("pulses");
        QTest::addColumn<int>("tenths");
        // This direction rounds to the nearest tenth, where mmToPulses truncates. 31830 pulses are
        // 999.969 mm and become 1000.0, so a commanded 1000 mm reads back as 1000 mm.
        QTest::newRow("31830") << 31830 << 10000;
        QTest::newRow("9549") << 9549 << 3000;
        QTest::newRow("79593") << 79593 << 25005;
        QTest::newRow("largest 7-digit count") << 9999999 << 3141592;
        QTest::newRow("negative count") << -123456 << -38785;
        QTest::newRow("1234567") << 1234567 << 387851;
    }
    void pulsesToMm()
    {
        QFETCH(int, pulses);
        QFETCH(int, tenths);
        const long double mm = ::pulsesToMm(exampleAxis(), pulses);
        QCOMPARE(mm, tenths / 10.0L);
        QCOMPARE(static_cast<int>(std::trunc(mm * 10)), tenths);
    }

    // The position reader takes trunc(pulsesToMm * 10) as the tenths count;
    // that must give back the rounded count exactly for every reportable value.
    void tenthsSurviveTheDivisionByTen()
    {
        const StationSettings settings = exampleAxis();
        // The step samples about twenty thousand counts between the widest seven-digit values of
        // either sign; a failure prints the count that broke the rule.
        for (int pulses = -9999999; pulses <= 9999999; pulses += 997) {
            const long double mm = ::pulsesToMm(settings, pulses);
            const long double tenths = mm * 10;
            QVERIFY2(tenths == std::trunc(tenths), qPrintable(QString::number(pulses)));
        }
    }

    // A module of 1/pi makes the circumference exactly the tooth count, so
    // counts can land exactly halfway between two tenths.
    void halfwayTenthsRoundToEven_data()
    {
        QTest::addColumn<int>("pulses");
        QTest::addColumn<int>("tenths");
        // With this module 200 pulses make a millimetre, so 250 pulses are 1.25 mm or 12.5 tenths.
        // The tie goes to the even neighbour 12, while 270 pulses, 13.5 tenths, go up to 14.
        QTest::newRow("12.5 tenths gives 12") << 250 << 12;
        QTest::newRow("13.5 tenths gives 14") << 270 << 14;
        QTest::newRow("-12.5 tenths gives -12") << -250 << -12;
    }
    void halfwayTenthsRoundToEven()
    {
        QFETCH(int, pulses);
        QFETCH(int, tenths);
        StationSettings settings = exampleAxis();
        const long double pi = 3.14159265358979323846264338327950288L;
        settings.pinionModule = 1.0L / pi;
        // The ties exist only if this product rounds to exactly 1 in the platform's long double.
        // Checked first, a precision difference shows up here and not as a wrong rounding below.
        QVERIFY2(settings.pinionModule * pi == 1.0L, "module 1/pi does not give an exact circumference here");
        QCOMPARE(::pulsesToMm(settings, pulses), tenths / 10.0L);
    }

    void settingsAreReadOnEveryCall()
    {
        StationSettings settings = exampleAxis();
        QCOMPARE(::mmToPulses(settings, 1000), QStringLiteral("31830"));
        // Changing the same object between calls would expose a remembered scale: with module 2.5
        // a millimetre is about 25.46 pulses.
        settings.pinionModule = 2.5L;
        QCOMPARE(::mmToPulses(settings, 1000), QStringLiteral("25464"));
        QCOMPARE(::pulsesToMm(settings, 25464), 1000.0L);
    }

    void zeroAxisSettingFailsTheOperation_data()
    {
        QTest::addColumn<int>("impulses");
        QTest::addColumn<int>("teeth");
        QTest::addColumn<double>("module");
        QTest::newRow("no teeth") << 4000 << 0 << 2.0;
        QTest::newRow("no module") << 4000 << 20 << 0.0;
        QTest::newRow("no pulses") << 0 << 20 << 2.0;
        QTest::newRow("nothing set") << 0 << 0 << 0.0;
    }
    void zeroAxisSettingFailsTheOperation()
    {
        QFETCH(int, impulses);
        QFETCH(int, teeth);
        QFETCH(double, module);
        StationSettings settings;
        settings.pulsesPerRevolution = impulses;
        settings.pinionTeeth = teeth;
        settings.pinionModule = module;
        // One zero is enough for all three to throw, even where the value is only multiplied: zero
        // pulses per revolution would otherwise turn 1000 mm into a believable count of 0.
        QVERIFY_THROWS_EXCEPTION(StationError, ::mmToPulses(settings, 1000));
        QVERIFY_THROWS_EXCEPTION(StationError, ::pulsesToMm(settings, 31830));
        QVERIFY_THROWS_EXCEPTION(StationError, ::fitsAxisCounter(settings, 1000));

        // Through the guard the operation ends with the error box.
        RecordingMessages messages;
        bool reachedNextStep = false;
        // The exception leaves the lambda at the conversion, so the flag stays false. runGuarded
        // catches it and records one error, and the test carries on.
        runGuarded(messages, [&] {
            ::mmToPulses(settings, 1000);
            reachedNextStep = true;
        });
        QVERIFY(!reachedNextStep);
        QCOMPARE(messages.errors.size(), 1);
        QVERIFY(!messages.errors.first().isEmpty());
    }

    void inputBit_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("bits"); // bit 8 first, bit 1 last
        QTest::newRow("5") << 5 << QStringLiteral("00000101");
        QTest::newRow("128") << 128 << QStringLiteral("10000000");
        QTest::newRow("127") << 127 << QStringLiteral("01111111");
        QTest::newRow("0") << 0 << QStringLiteral("00000000");
        QTest::newRow("255") << 255 << QStringLiteral("11111111");
        QTest::newRow("256 reads as all ones") << 256 << QStringLiteral("11111111");
        // 300 is 100101100 in binary, so a plain mask would give 00101100. Anything above 255
        // reads like 255 and anything negative like 0.
        QTest::newRow("300 reads as all ones") << 300 << QStringLiteral("11111111");
        QTest::newRow("largest int") << std::numeric_limits<int>::max() << QStringLiteral("11111111");
        QTest::newRow("-1 reads as all zeros") << -1 << QStringLiteral("00000000");
        QTest::newRow("smallest int") << std::numeric_limits<int>::min() << QStringLiteral("00000000");
    }
    void inputBit()
    {
        QFETCH(int, value);
        QFETCH(QString, bits);
        QString actual;
        for (int n = 8; n >= 1; --n)
            actual += QString::number(::inputBit(value, n));
        QCOMPARE(actual, bits);
    }
};

// These tests need no event loop, so no application object is created. The moc output is included
// below because the Q_OBJECT class is defined in a .cpp.
QTEST_APPLESS_MAIN(AxisUnitsTest)
#include "tst_axis_units.moc"
