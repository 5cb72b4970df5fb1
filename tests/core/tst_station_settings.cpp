#include "station_error.h"
#include "station_settings.h"

#include <QTest>

class TestStationSettings : public QObject
{
    Q_OBJECT
private slots:
    void keysAreTrimmedAndUpperCased()
    {
        StationSettings settings;
        applySettingRow(settings, QStringLiteral(" max_l\t"), QStringLiteral("6000"));
        applySettingRow(settings, QStringLiteral("comport"), QStringLiteral(" COM3 "));
        QCOMPARE(settings.MAX_L, QStringLiteral("6000"));
        // Text values stay exactly as stored, blanks included.
        QCOMPARE(settings.COMPORT, QStringLiteral(" COM3 "));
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
        QCOMPARE(settings.ZERO, 12.5L);
    }

    void laterRowWins()
    {
        StationSettings settings;
        applySettingRow(settings, QStringLiteral("ZERO"), QStringLiteral("1"));
        applySettingRow(settings, QStringLiteral("zero"), QStringLiteral("2"));
        QCOMPARE(settings.ZERO, 2.0L);
    }

    void valuesThatDoNotConvertFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty integer") << QStringLiteral("WCUT") << QString();
        QTest::newRow("decimal integer") << QStringLiteral("INTERVAL") << QStringLiteral("100.5");
        QTest::newRow("letters in a real") << QStringLiteral("MODUL") << QStringLiteral("two");
    }
    void valuesThatDoNotConvertFail()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        StationSettings settings;
        QVERIFY_THROWS_EXCEPTION(StationError, applySettingRow(settings, key, stored));
    }

    void nullTextIsEmptyAndUnknownKeysAreIgnored()
    {
        StationSettings settings;
        settings.PRNE = QStringLiteral("1");
        applySettingRow(settings, QStringLiteral("PRNE"), QVariant());
        applySettingRow(settings, QStringLiteral("NOT_A_KEY"), QStringLiteral("x"));
        QCOMPARE(settings.PRNE, QString());
    }

    void everyDemoRowLoads()
    {
        StationSettings settings;
        const auto rows = demoSettingRows();
        QCOMPARE(rows.size(), settingKeys().size());
        for (const auto &[key, value] : rows)
            applySettingRow(settings, key, value);
        QCOMPARE(settings.QTY_IMPULS, 4000);
        QCOMPARE(settings.QTY_TEETH, 20);
        QCOMPARE(settings.MODUL, 2.0L);
        QCOMPARE(settings.INTERVAL, 100);
    }
};

QTEST_GUILESS_MAIN(TestStationSettings)
#include "tst_station_settings.moc"
