/*
 * Tests the label template as JSON text, as a file in a start folder and as a source of query
 * placeholders. Most tests take defaultStickerTemplate() or the JSON built into the program,
 * change a detail and compare what comes back. The failure tests expect a StationError and check
 * its message, because the message has to lead the reader to the faulty part. Tests that write
 * files do so in temporary folders of their own, so they share no state and need no order.
 */
#include "core/station_error.h"
#include "labels/default_template.h"
#include "labels/sticker_template_file.h"
#include "small_disk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

class StickerTemplateTest : public QObject
{
    Q_OBJECT

private:
    // A file that cannot be opened gives the same empty array as an empty file, so callers have to
    // notice that case themselves.
    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QByteArray shippedTemplate() { return fileBytes(u":/labels/sticker.fr3"_qs); }

private slots:
    // The round trip is judged by StickerTemplate's own operator==, so a new field is covered here
    // only if that operator compares it.
    void writtenTemplateReadsBackUnchanged()
    {
        StickerTemplate original = defaultStickerTemplate();
        // Values that a careless writer would round, drop or reorder.
        original.database = u"other/ЖУРНАЛ.GDB"_qs;
        // 1.25 has an exact binary form, so the comparison needs no tolerance, while a writer
        // keeping one decimal would give 1.2 or 1.3 and fail.
        original.object(u"Memo1"_qs)->leftMm = 1.25;
        original.object(u"Memo3"_qs)->horizontal = HorizontalAlignment::Right;
        original.object(u"Memo3"_qs)->vertical = VerticalAlignment::Bottom;
        // The three channels differ, so swapping any two of them shows.
        original.object(u"Memo2"_qs)->font.color = QColor(0x12, 0x34, 0x56);
        original.highlights.first().fromPosition = 3;
        QCOMPARE(readStickerTemplate(writeStickerTemplate(original)), original);
    }

    void initWritesTheShippedTemplate()
    {
        // The folder starts empty: writeDefaultStickerTemplate must make Reports itself before it
        // can write the file.
        QTemporaryDir dir;
        writeDefaultStickerTemplate(dir.path());
        const QString path = dir.filePath(u"Reports/sticker.fr3"_qs);
        QCOMPARE(stickerTemplatePath(dir.path()), path);
        QCOMPARE(loadStickerTemplateFile(path), defaultStickerTemplate());
        // The queried position travels as a bound parameter, never as text.
        const StickerQuery &query = defaultStickerTemplate().query;
        // Names come back without their colon, and comparing the whole list also rules out a
        // second placeholder.
        QCOMPARE(queryPlaceholders(query.sql()), QStringList{u"coordinatesid"_qs});
        QCOMPARE(query.parameters.first().variable, u"My_Variable"_qs);
    }

    // A save that runs out of space part-way leaves the old file as it was.
    void saveOnAFullDiskKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const SmallDisk disk(dir.filePath(u"disk"_qs), qint64{256} * 1024);
        // Without a small disk there is nothing to test, so the test is skipped with the reason
        // instead of failing.
        if (!disk.problem().isEmpty())
            QSKIP(qPrintable(disk.problem()));
        writeDefaultStickerTemplate(disk.folder());
        const QString path = stickerTemplatePath(disk.folder());
        // Read before the disk is filled, as the reference for the comparison after the failed
        // save.
        const QByteArray old = fileBytes(path);
        StickerTemplate changed = defaultStickerTemplate();
        changed.object(u"Memo2"_qs)->text = u"Стеклопакет изменён"_qs;

        // Space is left for about half the template: with an old file of 4000 bytes, 2000 are
        // asked for, so a save can begin but not finish.
        QVERIFY(disk.fillLeaving(old.size() / 2));
        try {
            saveStickerTemplateFile(path, changed);
            QFAIL("the template was saved on a full disk");
        } catch (const StationError &error) {
            // The expected text ends in the system's wording for ENOSPC, so the cause of the
            // failed write must survive into the message.
            QCOMPARE(error.message(), u"Шаблон этикетки "_qs + QDir::toNativeSeparators(path) + u" не записан: "_qs +
                                          QString::fromLocal8Bit(std::strerror(ENOSPC)));
        }
        QCOMPARE(fileBytes(path), old);
        // Hidden files are listed too, so a half-written temporary file left beside the template
        // fails the test.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"sticker.fr3"_qs});
    }

    void templateFoundWhateverTheCase()
    {
        // Copied over from Windows, the folder and the file may have other case.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"reports"_qs));
        QFile file(dir.filePath(u"reports/Sticker.FR3"_qs));
        // Opening for writing creates the file, and it stays empty: the lookup has to go by name
        // alone.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The result must carry the case found on the disk, not the usual Reports/sticker.fr3.
        QCOMPARE(stickerTemplatePath(dir.path()), file.fileName());
    }

    void placeholdersSkipQuotedText()
    {
        // The sample has a colon in both kinds of quotes, a placeholder straight after an equals
        // sign, and first used twice; a repeated name is listed at each use, in the order of the
        // text.
        QCOMPARE(queryPlaceholders(u"select ':no', \":nor\" from t where a = :first and b=:second_2 and c = :first"_qs),
                 (QStringList{u"first"_qs, u"second_2"_qs, u"first"_qs}));
    }

    // Each row damages the shipped JSON in one place: replace is the text sought, with is what
    // takes its place, and named is what the error message must contain.
    void invalidTemplateNamesTheProblem_data()
    {
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("named");
        QTest::newRow("not JSON") << u"{"_qs << u"<"_qs << u"JSON"_qs;
        QTest::newRow("other file") << u"\"varmet-sticker\""_qs << u"\"report\""_qs << u"format"_qs;
        QTest::newRow("unknown field") << u"[POLE04]"_qs << u"[POLE13]"_qs << u"POLE13"_qs;
        // The line break in the search text picks a Memo8 that ends its line, passing over one
        // followed by a comma.
        QTest::newRow("unknown object in rule") << u"\"Memo8\"\n"_qs << u"\"Memo88\"\n"_qs << u"Memo88"_qs;
        QTest::newRow("unknown highlight object")
            << u"\"object\": \"Memo6\""_qs << u"\"object\": \"Memo60\""_qs << u"Memo60"_qs;
        // For a bad size the message has to name the object, not just the key, since many objects
        // can have a widthMm.
        QTest::newRow("zero width") << u"\"widthMm\": 57"_qs << u"\"widthMm\": 0"_qs << u"Memo2"_qs;
        QTest::newRow("negative height") << u"\"heightMm\": 20.7"_qs << u"\"heightMm\": -1"_qs << u"Barcode2D1"_qs;
        QTest::newRow("zero font") << u"\"pixelSize\": 24"_qs << u"\"pixelSize\": 0"_qs << u"Memo1"_qs;
        QTest::newRow("zero band") << u"\"heightMm\": 55"_qs << u"\"heightMm\": 0"_qs << u"MasterData1"_qs;
        QTest::newRow("margins eat the page") << u"\"left\": 1"_qs << u"\"left\": 99"_qs << u"Page1"_qs;
        QTest::newRow("misspelt key") << u"\"widthMm\": 57"_qs << u"\"widhtMm\": 57"_qs << u"widhtMm"_qs;
        QTest::newRow("text as number") << u"\"widthMm\": 57"_qs << u"\"widthMm\": \"57\""_qs << u"widthMm"_qs;
        // The colon limits the change to the placeholder in the SQL; the declared parameter keeps
        // its name, so the query then asks for one that is not declared.
        QTest::newRow("undeclared parameter") << u":coordinatesid"_qs << u":position"_qs << u"position"_qs;
        QTest::newRow("unknown kind") << u"\"qrcode\""_qs << u"\"barcode\""_qs << u"barcode"_qs;
    }

    void invalidTemplateNamesTheProblem()
    {
        QFETCH(QString, replace);
        QFETCH(QString, with);
        QFETCH(QString, named);
        QString json = QString::fromUtf8(shippedTemplate());
        // Guards the rows against changes to the shipped template: if the text is gone, indexOf
        // gives -1 and the row would no longer test its fault.
        QVERIFY2(json.contains(replace), qPrintable(replace));
        // Only the first occurrence is replaced, so the row brings in a single fault and the
        // message can be tied to it.
        json.replace(json.indexOf(replace), replace.size(), with);
        try {
            readStickerTemplate(json.toUtf8());
            QFAIL("the template was accepted");
        } catch (const StationError &error) {
            QVERIFY2(error.message().contains(named), qPrintable(error.message()));
        }
    }
};

QTEST_MAIN(StickerTemplateTest)
#include "tst_sticker_template.moc"
