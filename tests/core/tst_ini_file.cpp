/*
 * Checks the INI reader at two levels: IniFile::fromBytes() on raw bytes, for syntax and encoding,
 * and readIniParam() on a real korvel.ini in a temporary folder. A lookup in IniFile falls back to
 * the caller's default, while readIniParam() returns an error text in place of the value and does
 * not throw.
 */
#include "core/ini_file.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void readsTheWindowsWay()
    {
        // Section and key match in any case, blanks around key and value go, and the first "arm"
        // in the section wins. The earlier "arm" under [Other] must not be taken for it.
        const IniFile ini = IniFile::fromBytes("; installation values\r\n"
                                               "[Other]\r\narm=wrong\r\n"
                                               "[main]\r\n  ARM =  Станок 1  \r\n"
                                               "patch=C:\\Jobs\\Cut,2024\r\n"
                                               "quoted=\"a b\"\r\n"
                                               "arm=second occurrence loses\r\n");
        const QString none = QStringLiteral("none");
        QCOMPARE(ini.value(QStringLiteral("MAIN"), QStringLiteral("arm"), none), QStringLiteral("Станок 1"));
        // Backslashes and commas come through untouched. QSettings would read them as escapes and
        // list separators.
        QCOMPARE(ini.value(QStringLiteral("MAIN"), QStringLiteral("patch"), none),
                 QStringLiteral("C:\\Jobs\\Cut,2024"));
        QCOMPARE(ini.value(QStringLiteral("MAIN"), QStringLiteral("quoted"), none), QStringLiteral("a b"));
        QCOMPARE(ini.value(QStringLiteral("MAIN"), QStringLiteral("missing"), none), none);
        QCOMPARE(ini.value(QStringLiteral("NOSECTION"), QStringLiteral("arm"), none), none);
    }

    void decodesUtf8AndCp1251_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral("[MAIN]\narm=Станок №1\n");
        QTest::newRow("utf-8") << text.toUtf8();
        // The byte order mark must not stick to the first line, or "[MAIN]" would no longer be
        // recognised as a section.
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF" + text.toUtf8());
        QStringEncoder cp1251("windows-1251");
        // The Cyrillic letters take one byte here and two in UTF-8, so decoding with the wrong one
        // would alter the value.
        QTest::newRow("cp1251") << QByteArray(cp1251.encode(text));
    }
    void decodesUtf8AndCp1251()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(IniFile::fromBytes(bytes).value(QStringLiteral("MAIN"), QStringLiteral("arm"), QString()),
                 QStringLiteral("Станок №1"));
    }

    void readIniParamOpensTheStartFolderFile()
    {
        QTemporaryDir dir;
        // There is no file yet; the result is the same text as for a key missing from an existing
        // file, checked further down.
        QCOMPARE(readIniParam(dir.path(), QStringLiteral("MAIN"), QStringLiteral("arm")),
                 QStringLiteral("Ошибка в названии параметров : MAIN = arm"));

        QFile file(dir.filePath(QStringLiteral("korvel.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[MAIN]\nsmeschenie=15\n");
        // Closing flushes the buffered bytes, which readIniParam() could otherwise miss as it
        // reads the file on its own.
        file.close();
        // Found whatever the case of its name, read anew on every call.
        QCOMPARE(readIniParam(dir.path(), QStringLiteral("MAIN"), QStringLiteral("smeschenie")), QStringLiteral("15"));
        QCOMPARE(readIniParam(dir.path(), QStringLiteral("MAIN"), QStringLiteral("patch")),
                 QStringLiteral("Ошибка в названии параметров : MAIN = patch"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[MAIN]\nsmeschenie=16\n");
        file.close();
        QCOMPARE(readIniParam(dir.path(), QStringLiteral("MAIN"), QStringLiteral("smeschenie")), QStringLiteral("16"));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_ini_file.moc"
