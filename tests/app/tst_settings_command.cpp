#include "app/settings_command.h"
#include "app/station_lock.h"
#include "core/station_settings.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "tests/support/temp_station.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// The command in this process, on the start folder's database as the
// station opens it.
Run runSettings(const TempStation &station, const QStringList &words)
{
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = runSettingsCommand(
        QStringList{QStringLiteral("--settings"), QStringLiteral("--dir"), station.dir()} + words, out, err);
    return run;
}

// Every VARIABLES row as stored, key and value, in the order delivered.
QStringList storedRows(const TempStation &station)
{
    StationDatabase database;
    database.connect(station.databasePath());
    QStringList rows;
    for (const SettingRow &row : readSettingRows(database))
        rows << row.kods + u'=' + (row.varStr.isNull() ? QStringLiteral("<null>") : row.varStr.toString());
    return rows;
}

// What the next start of the station loads.
StationSettings loadedSettings(const TempStation &station)
{
    StationDatabase database;
    database.connect(station.databasePath());
    StationSettings settings;
    loadStationSettings(database, settings);
    return settings;
}

} // namespace

// Varmet --settings on a start folder made by the init command: the list,
// one value, and a change with the settings window's checks, refused ones
// leaving every row as it was.
class TestSettingsCommand : public QObject
{
    Q_OBJECT

private slots:
    void listsTheStationsSettingsInTheLoadersOrder()
    {
        TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        // Rows an installer's isql-fb may leave: a key in lower case with
        // blanks, which wins as the later row; a text with a tab and a line
        // break; a key the station does not read.
        station.isql(QStringLiteral("insert into variables (kods, var_str) values (' max_l ', '7000');\n"
                                    "update variables set var_str = 'a' || ascii_char(9) || 'b' || ascii_char(10) "
                                    "|| 'c\\d' where kods = 'USB';\n"
                                    "insert into variables (kods, var_str) values ('COM_PORT', 'x');\n"
                                    "delete from variables where kods = 'PILA_T';\ncommit;"));
        QString expected;
        for (const auto &[key, value] : demoSettingRows()) {
            if (key == u"PILA_T")
                continue;
            QString shown = value;
            if (key == u"MAX_L")
                shown = QStringLiteral("7000");
            else if (key == u"USB")
                shown = QStringLiteral("a\\tb\\nc\\\\d");
            else if (key == u"COMPORT")
                shown = loadedSettings(station).portName;
            expected += key + u'\t' + shown + u'\n';
        }
        const Run list = runSettings(station, {});
        QCOMPARE(list.err, QString());
        QCOMPARE(list.code, 0);
        QCOMPARE(list.out, expected);

        const Run one = runSettings(station, {QStringLiteral("Max_L")});
        QCOMPARE(one.code, 0);
        QCOMPARE(one.out, QStringLiteral("7000\n"));
        const Run missing = runSettings(station, {QStringLiteral("PILA_T")});
        QCOMPARE(missing.code, 1);
        QCOMPARE(missing.out, QString());
        QVERIFY2(missing.err.contains(QStringLiteral("Настройки PILA_T нет в базе данных станции")),
                 qPrintable(missing.err));
    }

    void changesAValueAsTheSettingsWindowWould_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");  // the row after a change
        QTest::addColumn<QString>("message"); // what stderr says on a refusal

        const auto change = [](const char *name, const QStringList &words, const QString &key, const QString &stored) {
            QTest::newRow(name) << words << 0 << key << stored << QString();
        };
        const auto refusal = [](const char *name, const QStringList &words, const QString &message) {
            QTest::newRow(name) << words << 2 << QString() << QString() << message;
        };
        // The zero as its box takes it: a "," is the decimal point, every
        // decimal counts, the row gets the window's text.
        change("zero with a comma", {u"ZERO"_qs, u"1234,5"_qs}, u"ZERO"_qs, u"1234.5"_qs);
        change("zero with two decimals", {u"ZERO"_qs, u"1234.56"_qs}, u"ZERO"_qs, u"1234.56"_qs);
        refusal("zero beyond the axis counter", {u"ZERO"_qs, u"68000000"_qs},
                u"Настройка ZERO не изменена: Значение 68000000 мм вне рабочего диапазона оси"_qs);
        refusal("zero in letters", {u"ZERO"_qs, u"abc"_qs}, u"Настройка ZERO не изменена: "_qs);
        // Whole millimetres, read with "," as the decimal separator.
        change("maximum length", {u"max_l"_qs, u"1500"_qs}, u"MAX_L"_qs, u"1500"_qs);
        refusal("maximum length with a fraction", {u"MAX_L"_qs, u"1500,5"_qs}, u"Настройка MAX_L не изменена: "_qs);
        // The speed slider's range, for the homing speed as well.
        change("speed", {u"SPEEDDEFAULT"_qs, u"25000"_qs}, u"SPEEDDEFAULT"_qs, u"25000"_qs);
        refusal("speed above the slider", {u"SPEEDDEFAULT"_qs, u"30000"_qs},
                u"Настройка SPEEDDEFAULT не изменена: Скорость 30000 вне диапазона ползунка скорости: от 100 до "
                u"25000"_qs);
        refusal("homing speed below the slider", {u"SPEEDZERO"_qs, u"50"_qs},
                u"Скорость 50 вне диапазона ползунка скорости"_qs);
        refusal("speed with a fraction", {u"SPEEDDEFAULT"_qs, u"12,5"_qs}, u"Настройка SPEEDDEFAULT не изменена: "_qs);
        // Options as the check boxes write them.
        change("option off", {u"NEXT"_qs, u"0"_qs}, u"NEXT"_qs, u"0"_qs);
        refusal("option as a word", {u"PRNE"_qs, u"да"_qs},
                u"Настройка PRNE не изменена: Значение \"да\" не подходит для флажка"_qs);
        // A port not plugged in yet is opened when it appears; a folder never.
        change("port", {u"COMPORT"_qs, u"/dev/varmet-axis"_qs}, u"COMPORT"_qs, u"/dev/varmet-axis"_qs);
        refusal("port that is a folder", {u"COMPORT"_qs, u"/tmp"_qs},
                u"Настройка COMPORT не изменена: \"/tmp\": это папка, а не последовательный порт"_qs);
        refusal("port empty", {u"COMPORT"_qs, QString()}, u"имя последовательного порта пустое"_qs);
        // Every other key as the start-up converts it.
        change("integer", {u"WCUT"_qs, u"5"_qs}, u"WCUT"_qs, u"5"_qs);
        refusal("integer empty", {u"WCUT"_qs, QString()}, u"Настройка WCUT не изменена: "_qs);
        change("real with a comma", {u"MODUL"_qs, u"2,5"_qs}, u"MODUL"_qs, u"2,5"_qs);
        refusal("real in letters", {u"MODUL"_qs, u"два"_qs}, u"Настройка MODUL не изменена: "_qs);
        refusal("lower limit with a fraction", {u"MIN_SIZE"_qs, u"150.5"_qs}, u"Настройка MIN_SIZE не изменена: "_qs);
        change("text as typed", {u"SENSOR_ON"_qs, u" 1 "_qs}, u"SENSOR_ON"_qs, u" 1 "_qs);
        refusal("unknown key", {u"MAXL"_qs, u"1500"_qs}, u"Неизвестная настройка \"MAXL\""_qs);
        refusal("a word too many", {u"MAX_L"_qs, u"1500"_qs, u"1600"_qs}, u"usage: Varmet --settings"_qs);
        refusal("a flag not its own", {u"--dri"_qs, u"/tmp"_qs}, u"usage: Varmet --settings"_qs);
    }

    void changesAValueAsTheSettingsWindowWould()
    {
        QFETCH(QStringList, words);
        QFETCH(int, code);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        QStringList expectedRows = storedRows(station);

        const Run run = runSettings(station, words);
        QCOMPARE(run.code, code);
        if (code == 0) {
            QCOMPARE(run.err, QString());
            QCOMPARE(run.out, key + u'\t' + stored + u'\n');
            for (QString &row : expectedRows) {
                if (row.startsWith(key + u'='))
                    row = key + u'=' + stored;
            }
        } else {
            QCOMPARE(run.out, QString());
            QVERIFY2(run.err.contains(message), qPrintable(run.err));
            QCOMPARE(run.err.count(u'\n'), 1);
        }
        QCOMPARE(storedRows(station), expectedRows);
        // What was stored, the next start loads.
        QVERIFY_THROWS_NO_EXCEPTION(loadedSettings(station));
    }

    // The zero needs the axis units of the other rows; a row that does not
    // convert is named and can be mended by the command itself.
    void aBadRowIsNamedAndCanBeMended()
    {
        TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        station.isql(QStringLiteral("update variables set var_str = '' where kods = 'WCUT';\n"
                                    "update variables set var_str = 'x' where kods = 'ZERO';\ncommit;"));
        const Run refused = runSettings(station, {u"ZERO"_qs, u"10"_qs});
        QCOMPARE(refused.code, 2);
        QVERIFY2(refused.err.startsWith(u"Настройка ZERO не изменена: Настройка станка WCUT"_qs),
                 qPrintable(refused.err));
        QCOMPARE(runSettings(station, {u"WCUT"_qs, u"4"_qs}).code, 0);
        // The zero's own bad row stands in nobody's way.
        const Run mended = runSettings(station, {u"ZERO"_qs, u"10,5"_qs});
        QCOMPARE(mended.err, QString());
        QCOMPARE(mended.code, 0);
        QCOMPARE(double(loadedSettings(station).zeroMm), 10.5);
    }

    // A server's password from Korvel.INI is in no message.
    void aServerThatIsNotThereIsNamedWithoutThePassword()
    {
        TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        station.writeIni(QStringLiteral("[MAIN]\narm=Станок 1\nsmeschenie=0\ndatabase=127.0.0.1/1:/srv/plant/KV.FDB\n"
                                        "user=VARMET\npassword=Secret-77\n"));
        for (const QStringList &words : {QStringList{}, QStringList{u"MAX_L"_qs, u"1500"_qs}}) {
            const Run run = runSettings(station, words);
            QCOMPARE(run.code, 1);
            QCOMPARE(run.out, QString());
            QVERIFY2(run.err.contains(u"127.0.0.1/1:/srv/plant/KV.FDB"_qs), qPrintable(run.err));
            QVERIFY2(!run.err.contains(u"Secret-77"_qs), qPrintable(run.err));
        }
    }

    // Beside a running station the value is stored, and the command says
    // when it takes effect.
    void storesBesideARunningStation()
    {
        TempStation station;
        QVERIFY2(station.isValid(), qPrintable(station.error()));
        const QString varmet = builtExecutable(QStringLiteral("Varmet"));
        QProcess running;
        running.setWorkingDirectory(station.dir());
        running.start(varmet, {});
        QVERIFY(running.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(StationLock::holderOf(station.dir()), running.processId(), 30000);

        QProcess command;
        command.start(varmet, {u"--settings"_qs, u"--dir"_qs, station.dir(), u"MAX_L"_qs, u"5000"_qs});
        QVERIFY(command.waitForFinished(60000));
        const QString err = QString::fromUtf8(command.readAllStandardError());
        QCOMPARE(command.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(command.readAllStandardOutput()), u"MAX_L\t5000\n"_qs);
        QVERIFY2(err.contains(u"новое значение действует со следующего запуска"_qs), qPrintable(err));
        QCOMPARE(running.state(), QProcess::Running);

        running.terminate();
        QVERIFY(running.waitForFinished(30000));
        QCOMPARE(loadedSettings(station).maxLengthMm.text(), u"5000"_qs);
    }
};

QTEST_GUILESS_MAIN(TestSettingsCommand)
#include "tst_settings_command.moc"
