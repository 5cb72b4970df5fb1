/*
 * Checks findIgnoringCase(), which takes a folder and a relative path and returns the full path in
 * the spelling found on disk. Each row names the files to create in a fresh temporary folder, the
 * path asked for and the spelling expected back.
 */
#include "core/file_lookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestFileLookup : public QObject
{
    Q_OBJECT
private slots:
    void findsNamesWrittenInAnyCase_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("found");
        QTest::newRow("exact") << QStringList{QStringLiteral("Korvel.INI")} << QStringLiteral("Korvel.INI")
                               << QStringLiteral("Korvel.INI");
        QTest::newRow("folder and file in other case")
            << QStringList{QStringLiteral("reports/Sticker.FR3")} << QStringLiteral("Reports/sticker.fr3")
            << QStringLiteral("reports/Sticker.FR3");
        QTest::newRow("Cyrillic") << QStringList{QStringLiteral("ЗАКАЗ_01.PNG")} << QStringLiteral("Заказ_01.png")
                                  << QStringLiteral("ЗАКАЗ_01.PNG");
        // Both names can exist side by side only on a case-sensitive file system. There the exact
        // match must win over the other one, which is created first.
        QTest::newRow("the exact one of two") << QStringList{QStringLiteral("A_01.PNG"), QStringLiteral("a_01.png")}
                                              << QStringLiteral("a_01.png") << QStringLiteral("a_01.png");
        // The folder does exist as "reports", but a half-matched path is not returned: "Reports"
        // stays as asked.
        QTest::newRow("missing file: as written")
            << QStringList{QStringLiteral("reports/other.fr3")} << QStringLiteral("Reports/sticker.fr3")
            << QStringLiteral("Reports/sticker.fr3");
        QTest::newRow("missing folder: as written")
            << QStringList() << QStringLiteral("Reports/sticker.fr3") << QStringLiteral("Reports/sticker.fr3");
    }

    void findsNamesWrittenInAnyCase()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, wanted);
        QFETCH(QString, found);
        QTemporaryDir dir;
        for (const QString &file : files) {
            // QFile::open() does not create folders. For a name without a folder the path is ".",
            // which already exists, and mkpath() succeeds.
            QVERIFY(QDir(dir.path()).mkpath(QFileInfo(file).path()));
            QFile created(dir.filePath(file));
            QVERIFY(created.open(QIODevice::WriteOnly));
        }
        QCOMPARE(findIgnoringCase(dir.path(), wanted), dir.filePath(found));
    }
};

QTEST_APPLESS_MAIN(TestFileLookup)
#include "tst_file_lookup.moc"
