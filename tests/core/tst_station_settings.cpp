/*
 * Checks how stored key and value rows fill a StationSettings through applySettingRow(), one row
 * at a time on the same object. Values behave in different ways: some numbers are converted while
 * loading and throw StationError at once, options become true or false, and plain texts are kept
 * as stored. Lengths and the default speed are held as IntegerText, which loads any text and
 * throws only when number() is called. The demo rows are loaded last, as one complete set.
 */
#include "core/station_error.h"
#include "core/station_settings.h"

#include <QTest>

class TestStationSettings : public QObject
{
    Q_OBJECT
private slots:
    void keysAreTrimmedAndUpperCased()
    {
        StationSettings settings;
        // The blank before and the tab after the key are dropped and its letters raised, so the
        // row reaches MAX_L.
        applySettingRow(settings, QStringLiteral(" max_l\t"), QStringLiteral("6000"));
        applySettingRow(settings, QStringLiteral("comport"), QStringLiteral(" COM3 "));
        QCOMPARE(settings.maxLengthMm.text(), QStringLiteral("6000"));
        // Text values stay exactly as stored, blanks included.
        QCOMPARE(settings.portName, QStringLiteral(" COM3 "));
    }

    void realsReadPointOrComma_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("point") << QStringLiteral("12.5");
        QTest::newRow("comma") << QStringLiteral("12,5");
    }
    void realsReadPointOrComma()
    {
        QFETCH(QString, stored);
        StationSettings settings;
        applySettingRow(settings, QStringLiteral("ZERO"), stored);
        QCOMPARE(settings.zeroMm, 12.5L);
    }

    void laterRowWins()
    {
        StationSettings settings;
        applySettingRow(settings, QStringLiteral("ZERO"), QStringLiteral("1"));
        // Both spellings lead to the same field, so the 2 overwrites the 1 and no error is raised
        // for the duplicate.
        applySettingRow(settings, QStringLiteral("zero"), QStringLiteral("2"));
        QCOMPARE(settings.zeroMm, 2.0L);
    }

    void valuesThatDoNotConvertFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        // These keys are converted during loading, so the exception comes from applySettingRow()
        // itself. An empty text is an error too, not a zero.
        QTest::newRow("empty integer") << QStringLiteral("WCUT") << QString();
        QTest::newRow("decimal integer") << QStringLiteral("INTERVAL") << QStringLiteral("100.5");
        QTest::newRow("letters in a real") << QStringLiteral("MODUL") << QStringLiteral("two");
    }
    void valuesThatDoNotConvertFail()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        StationSettings settings;
        try {
            applySettingRow(settings, key, stored);
            QFAIL("no error");
        } catch (const StationError &error) {
            // The installer is told which row to mend.
            QVERIFY2(error.message().startsWith(QStringLiteral("Настройка станка %1 ").arg(key)),
                     qPrintable(error.message()));
            // The refused value is quoted in the message. For the empty integer this looks for a
            // bare pair of quotes.
            QVERIFY2(error.message().contains(QStringLiteral("\"%1\"").arg(stored)), qPrintable(error.message()));
        }
    }

    void nullTextIsEmptyAndUnknownKeysAreIgnored()
    {
        StationSettings settings;
        // Starts as true, so the false at the end can only come from the null row being applied.
        settings.printStickers = true;
        applySettingRow(settings, QStringLiteral("PRNE"), QVariant());
        // Must neither throw nor touch the option that was just set.
        applySettingRow(settings, QStringLiteral("NOT_A_KEY"), QStringLiteral("x"));
        QCOMPARE(settings.printStickers, false);
    }

    void optionsAreOnOnlyForOne_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("on");
        for (const QString &key : {QStringLiteral("PRNE"), QStringLiteral("NEXT"), QStringLiteral("KONVERT")}) {
            QTest::addRow("%s one", qPrintable(key)) << key << QVariant(QStringLiteral("1")) << true;
            QTest::addRow("%s zero", qPrintable(key)) << key << QVariant(QStringLiteral("0")) << false;
            // Option values are not trimmed: " 1" differs from "1" and therefore means off.
            QTest::addRow("%s one with a blank", qPrintable(key)) << key << QVariant(QStringLiteral(" 1")) << false;
            QTest::addRow("%s null", qPrintable(key)) << key << QVariant() << false;
        }
    }
    void optionsAreOnOnlyForOne()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(bool, on);
        StationSettings settings;
        // All three options start at the opposite of the expected state, so a row that was not
        // applied fails the test even where off is expected.
        settings.printStickers = settings.autoNext = settings.conversion = !on;
        applySettingRow(settings, key, stored);
        // The last branch takes every remaining key, here only KONVERT. A key added to the table
        // needs its own branch, or the wrong field is compared.
        const bool loaded = key == u"PRNE"   ? settings.printStickers
                            : key == u"NEXT" ? settings.autoNext
                                             : settings.conversion;
        QCOMPARE(loaded, on);
        // optionText() is the way back to the stored form, so on and off survive a round trip as
        // "1" and "0".
        QCOMPARE(optionText(loaded), on ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // Lengths and the working speed keep their text for the controller and
    // the screen; a text that is no whole number loads, and fails with the
    // number format's message only where the number is needed.
    void integerTextsFailAtUse_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("error");
        // An empty error column marks a row whose number is valid. In the other rows the number is
        // a filler and is not compared.
        for (const QString &key :
             {QStringLiteral("MAX_L"), QStringLiteral("MIN_SIZE"), QStringLiteral("SPEEDDEFAULT")}) {
            QTest::addRow("%s whole", qPrintable(key)) << key << QStringLiteral("6000") << 6000 << QString();
            // The text keeps its blank while the number reads as -15, so both forms are checked
            // from one stored value.
            QTest::addRow("%s leading blank", qPrintable(key)) << key << QStringLiteral(" -15") << -15 << QString();
            QTest::addRow("%s decimal", qPrintable(key))
                << key << QStringLiteral("6000.5") << 0
                << QStringLiteral("Значение \"6000.5\" не целое число. Введите целое число, без дробной части.");
            QTest::addRow("%s empty", qPrintable(key))
                << key << QString() << 0
                << QStringLiteral("Значение \"\" не целое число. Введите целое число, без дробной части.");
        }
    }
    void integerTextsFailAtUse()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, number);
        QFETCH(QString, error);
        StationSettings settings;
        applySettingRow(settings, key, stored);
        // SPEEDDEFAULT falls to the last branch. The reference must not outlive settings, which
        // owns the field.
        const IntegerText &loaded = key == u"MAX_L"      ? settings.maxLengthMm
                                    : key == u"MIN_SIZE" ? settings.minLengthMm
                                                         : settings.defaultSpeed;
        // Reached for "6000.5" and the empty text as well, which shows that loading them does not
        // throw.
        QCOMPARE(loaded.text(), stored);
        if (error.isEmpty()) {
            QCOMPARE(loaded.number(), number);
            return;
        }
        try {
            // The conversion happens in this call, so the exception belongs here and carries the
            // number format's own message, without the name of the setting.
            loaded.number();
            QFAIL("no error");
        } catch (const StationError &raised) {
            QCOMPARE(raised.message(), error);
        }
    }

    void integerTextWithoutRowFailsLikeTheEmptyText()
    {
        // No row is applied, so the field is in its initial state. A setting missing from the
        // store then raises an error where its number is needed and does not pass for 0.
        const StationSettings settings;
        QVERIFY_THROWS_EXCEPTION(StationError, settings.maxLengthMm.number());
        QCOMPARE(settings.maxLengthMm.text(), QString());
    }

    void everyDemoRowLoads()
    {
        StationSettings settings;
        const auto rows = demoSettingRows();
        // Unknown keys are skipped silently by the loader, so a clean run alone would say little.
        // The count is compared with the list of keys first, and four loaded values are checked
        // afterwards.
        QCOMPARE(rows.size(), settingKeys().size());
        for (const auto &[key, value] : rows)
            applySettingRow(settings, key, value);
        QCOMPARE(settings.pulsesPerRevolution, 4000);
        QCOMPARE(settings.pinionTeeth, 20);
        QCOMPARE(settings.pinionModule, 2.0L);
        QCOMPARE(settings.pollIntervalMs, 100);
    }
};

QTEST_GUILESS_MAIN(TestStationSettings)
#include "tst_station_settings.moc"
