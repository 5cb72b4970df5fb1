/*
 * Runs the sticker report against a temporary station, from template file and database row to the
 * finished PDF, and checks the exact failure texts. A test changes the template file or the
 * printer setting first, then builds a StickerReport, loads the template and prints, because the
 * report is meant to pick up what is on disk at that point. printOutcome() gives an empty string
 * for success and the reason otherwise, while m_messages must stay empty unless loading the
 * template complains. init() restores the standard template, the output folder setting and the
 * message list, so cases can run in any order.
 */
#include "database/station_database.h"
#include "labels/default_template.h"
#include "labels/sticker_designer.h"
#include "labels/sticker_report.h"
#include "labels/sticker_template_file.h"
#include "small_disk.h"
#include "sticker_checks.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QtTest>

#include <cerrno>
#include <cstring>

// The report against a real station folder made by the init command: label
// rows in KV.GDB, the template under Reports, the printer key in Korvel.INI.
class StickerReportTest : public QObject
{
    Q_OBJECT

private:
    // init() removes this folder, so a test starts without it and a successful print has to create
    // it.
    QString outFolder() const { return m_station->path(u"printed"_qs); }

    // Sorted by name. A folder that does not exist gives an empty list, which is what the failure
    // cases expect to see.
    QStringList printedFiles() const { return QDir(outFolder()).entryList({u"*.pdf"_qs}, QDir::Files, QDir::Name); }

    // A null value leaves the printer key out of the file altogether, while an empty one that is
    // not null would write "printer=" with nothing after it.
    void setPrinter(const QString &value) const
    {
        m_station->writeIni(u"[MAIN]\narm=Станок 1\nsmeschenie=0\n"_qs +
                            (value.isNull() ? QString() : u"printer="_qs + value + u'\n'));
    }

    // Writes the built-in template with one piece of its JSON text exchanged. The searched text
    // must match the writer's spacing exactly, since text that is not found leaves the template as
    // it was. With two empty strings nothing is exchanged, which init() uses to put the standard
    // file back.
    void writeTemplate(const QString &replace, const QString &with) const
    {
        QString json = QString::fromUtf8(writeStickerTemplate(defaultStickerTemplate()));
        json.replace(replace, with);
        writeStickerTemplateBytes(stickerTemplatePath(m_station->dir()), json.toUtf8());
    }

private slots:
    void initTestCase()
    {
        if (!hasTool(u"pdftotext"_qs) || !hasTool(u"pdfinfo"_qs))
            QSKIP("pdftotext and pdfinfo are needed: install poppler-utils (scripts/install-deps.sh)");
        m_station = std::make_unique<TempStation>();
        QVERIFY2(m_station->isValid(), qPrintable(m_station->error()));
        // The init command puts the shipped template into the new start folder.
        QCOMPARE(loadStickerTemplateFile(stickerTemplatePath(m_station->dir())), defaultStickerTemplate());
        // Position 6 gets a single normal row of its own, 1500 by 700 with number 654321, so its
        // print can be told from the two pages of position 5.
        const QString output =
            m_station->isql(positionFiveLabelRowsSql() +
                            u"INSERT INTO STICKERS (COORDINATESID, POLE01, POLE02, POLE03, POLE04, POLE12) "
                            "VALUES (6, '1500', '700', '654321', '8', '');\n"
                            "COMMIT;\n"_qs);
        // isql reports a failed statement in its output, so the text is searched to stop the run
        // before tests meet half-filled tables.
        QVERIFY2(!output.contains(u"Statement failed"_qs), qPrintable(output));
        m_database.connect(m_station->databasePath());
    }

    void init()
    {
        QDir(outFolder()).removeRecursively();
        // Undoes what the previous case did to the template, including deleting it.
        writeTemplate(QString(), QString());
        setPrinter(outFolder());
        m_messages.clear();
    }

    void printsOneStickerPerRowIntoTheFolder_data()
    {
        QTest::addColumn<QString>("database");
        // An empty database name means the connection handed to the report. The other case names
        // the station's database file, and both must print the same stickers.
        QTest::newRow("station's own connection") << QString();
        QTest::newRow("database named by the template") << u"KV.GDB"_qs;
    }

    void printsOneStickerPerRowIntoTheFolder()
    {
        QFETCH(QString, database);
        writeTemplate(u"\"database\": \"\""_qs, u"\"database\": \""_qs + database + u'"');
        StickerReport report(m_station->dir(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        QVERIFY(report.stickerTemplate());

        QCOMPARE(printOutcome(report, u"5"_qs), QString());
        QCOMPARE(printOutcome(report, u"6"_qs), QString());
        QCOMPARE(m_messages.total(), 0);

        // One file per print, named in print order; one page per label row.
        const QStringList files = printedFiles();
        // The names sort in print order, so the first file belongs to position 5 with two rows and
        // the second to position 6 with one.
        QCOMPARE(files.size(), 2);
        const QString first = QDir(outFolder()).filePath(files.at(0));
        const QString second = QDir(outFolder()).filePath(files.at(1));
        QCOMPARE(pdfPageCount(first), 2);
        QCOMPARE(pdfPageCount(second), 1);
        QVERIFY(pdfPageText(first, 1).contains(u"Заказ №"_qs));
        QVERIFY(pdfPageText(first, 1).contains(u"123456"_qs));
        QVERIFY(pdfPageText(first, 2).contains(u"Ячейка: Б-12"_qs));
        QVERIFY(!pdfPageText(first, 2).contains(u"Заказ"_qs));
        QVERIFY(pdfPageText(second, 1).contains(u"654321"_qs));
        QVERIFY(pdfPageText(second, 1).contains(u"1500x700"_qs));
    }

    // The report holds the built-in template until a valid file replaces it:
    // a start-up that stops before the template step, or a damaged file,
    // still prints stickers.
    void printsWithTheBuiltInTemplateUnlessAValidFileIsLoaded_data()
    {
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QString>("with");
        QTest::addColumn<bool>("load");
        QTest::addColumn<QString>("printedText");
        QTest::addColumn<QString>("loadMessage");

        const QString standard = u"Стеклопакет ГОСТ 24866-2014"_qs;
        const QString changed = u"Стеклопакет изменён"_qs;
        // The file on disk already holds the changed text, but loadTemplate() is not called.
        // Printing the standard text shows that the print itself does not read the file.
        QTest::newRow("start-up stopped before the template") << standard << changed << false << standard << QString();
        QTest::newRow("valid file replaces the built-in") << standard << changed << true << changed << QString();
        // A width of 0 makes the file invalid. The message must name Memo2, the object at fault,
        // and the stickers keep the built-in text.
        QTest::newRow("invalid file") << u"\"widthMm\": 57"_qs << u"\"widthMm\": 0"_qs << true << standard
                                      << u"Memo2"_qs;
    }

    void printsWithTheBuiltInTemplateUnlessAValidFileIsLoaded()
    {
        QFETCH(QString, replace);
        QFETCH(QString, with);
        QFETCH(bool, load);
        QFETCH(QString, printedText);
        QFETCH(QString, loadMessage);

        writeTemplate(replace, with);
        StickerReport report(m_station->dir(), m_database, DatabaseLogin(), m_messages);
        if (load)
            report.loadTemplate();
        if (loadMessage.isEmpty()) {
            QCOMPARE(m_messages.total(), 0);
        } else {
            QCOMPARE(m_messages.total(), 1);
            // value(0) gives an empty string if the one message was not recorded as an error, so
            // the check below fails with a readable text and not on a bad index.
            const QString message = m_messages.errors.value(0);
            QVERIFY2(message.startsWith(u"Шаблон этикетки "_qs + QDir::toNativeSeparators(report.templatePath()) +
                                        u" не загружен, этикетки печатаются по встроенному шаблону: "_qs),
                     qPrintable(message));
            QVERIFY2(message.contains(loadMessage), qPrintable(message));
            // Drops the expected message, so the count after printing covers only what the print
            // adds.
            m_messages.clear();
        }

        QCOMPARE(printOutcome(report, u"5"_qs), QString());
        QCOMPARE(m_messages.total(), 0);
        const QStringList files = printedFiles();
        QCOMPARE(files.size(), 1);
        const QString text = pdfPageText(QDir(outFolder()).filePath(files.first()), 1);
        QVERIFY2(text.contains(printedText) && text.contains(u"123456"_qs), qPrintable(text));
    }

    // A sticker file is whole or absent: on a disk that fills up in the middle
    // of a sticker nothing is left behind and the report says why.
    void fullDiskLeavesNoStickerFileAndSaysWhy()
    {
        // A disk of 1 MiB, 1024 * 1024 = 1048576 bytes, that can be filled quickly. Where it
        // cannot be set up the test is skipped.
        const SmallDisk disk(m_station->path(u"small-disk"_qs), qint64{1024} * 1024);
        if (!disk.problem().isEmpty())
            QSKIP(qPrintable(disk.problem()));
        setPrinter(disk.folder());
        StickerReport report(m_station->dir(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        QDir folder(disk.folder());
        // Hidden files are listed too, so a partly written file under a dotted name would also be
        // noticed.
        const auto entries = [&folder] { return folder.entryList(QDir::Files | QDir::Hidden, QDir::Name); };

        // The first print has enough room. It gives the size of a whole sticker file, from which
        // the space for the next one is worked out.
        QCOMPARE(printOutcome(report, u"5"_qs), QString());
        const QStringList before = entries();
        QCOMPARE(before.size(), 1);
        const qint64 stickerSize = QFileInfo(folder.filePath(before.first())).size();

        // Half a sticker's size stays free: if the file took 20000 bytes, 10000 are left. Writing
        // can then start but not finish, which differs from a disk that is full from the
        // beginning.
        QVERIFY(disk.fillLeaving(stickerSize / 2));
        const QString message = printOutcome(report, u"5"_qs);
        QVERIFY2(message.startsWith(u"Этикетка не напечатана: файл "_qs), qPrintable(message));
        // The reason is the system's own text for ENOSPC, so the expected ending is built from
        // strerror() and follows the locale.
        QVERIFY2(message.endsWith(u" не записан: "_qs + QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(message));
        // Only the filler and the first sticker remain, so the failed print left no part of a file
        // and did not touch the earlier one. The list is sorted, with the filler ahead of the
        // sticker.
        QCOMPARE(entries(), QStringList{u"filler"_qs} + before);

        // Once there is room again the next sticker is written whole.
        QVERIFY(folder.remove(u"filler"_qs));
        QCOMPARE(printOutcome(report, u"5"_qs), QString());
        QCOMPARE(m_messages.total(), 0);
        const QStringList after = entries();
        QCOMPARE(after.size(), 2);
        // Names sort in print order, so the last entry is the sticker printed after the space was
        // freed.
        QCOMPARE(pdfPageCount(folder.filePath(after.last())), 2);
    }

    // The template's query parameter takes the report variable it names: My_Variable
    // in any letter case is the COORDINATESID being printed.
    void answersMyVariableInAnyLetterCase_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("failure");
        QTest::newRow("as designed") << u"My_Variable"_qs << QString();
        QTest::newRow("lower case") << u"my_variable"_qs << QString();
        QTest::newRow("upper case") << u"MY_VARIABLE"_qs << QString();
        // The name must match as a whole apart from letter case: My_Variable2 begins with the
        // known name and still has no value.
        QTest::newRow("another name") << u"My_Variable2"_qs
                                      << u"Этикетка не напечатана: переменная «My_Variable2» не имеет значения"_qs;
    }

    void answersMyVariableInAnyLetterCase()
    {
        QFETCH(QString, variable);
        QFETCH(QString, failure);
        writeTemplate(u"\"variable\": \"My_Variable\""_qs, u"\"variable\": \""_qs + variable + u'"');
        StickerReport report(m_station->dir(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        // Position 6 has one label row, so a variable that is answered gives one file and an
        // unanswered one gives none.
        QCOMPARE(printOutcome(report, u"6"_qs), failure);
        QCOMPARE(printedFiles().size(), failure.isEmpty() ? 1 : 0);
    }

    // The designer offers the label rows of the position it was opened for
    // beside the samples.
    void designerPreviewsThePositionsRows()
    {
        StickerReport report(m_station->dir(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        StickerDesigner designer(report, u"5"_qs);
        // The box is found by its object name, which the designer has to keep for this test to
        // reach it.
        const auto *data = designer.findChild<QComboBox *>(u"previewData"_qs);
        QStringList captions;
        for (int i = 0; i < data->count(); ++i)
            captions << data->itemText(i);
        // The position's own rows come first, numbered from 1, and the two samples follow.
        // Position 5 has two rows, so four entries are expected.
        QCOMPARE(captions, (QStringList{u"Текущая позиция, этикетка 1"_qs, u"Текущая позиция, этикетка 2"_qs,
                                        u"Образец"_qs, u"Образец остатка"_qs}));
        QCOMPARE(m_messages.total(), 0);
    }

    // A failure is one printFailed() with its reason, never a box.
    void failureIsReportedAndNothingPrinted_data()
    {
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("coordinatesId");
        QTest::addColumn<QString>("printMessage");

        // Stands for the output folder and is exchanged in the test body; other printer values are
        // written to the setting as they are.
        const QString folder = u"<folder>"_qs;
        // A missing file is expected to act differently from a damaged one: loading records no
        // message, and the print then fails for want of a template.
        QTest::newRow("no template file")
            << u"<delete>"_qs << QString() << folder << u"5"_qs << u"шаблон этикетки не загружен"_qs;
        QTest::newRow("query error") << u"from stickers s"_qs << u"from no_such_table s"_qs << folder << u"5"_qs
                                     << u"NO_SUCH_TABLE"_qs;
        QTest::newRow("no label row") << QString() << QString() << folder << u"999"_qs << u"COORDINATESID = 999"_qs;
        // Pasted into the SQL text this value would make the condition true for all rows and print
        // stickers. Bound as a parameter it matches none.
        QTest::newRow("value bound, not spliced")
            << QString() << QString() << folder << u"5 or 1=1"_qs << u"нет строк этикетки"_qs;
        QTest::newRow("unknown printer") << QString() << QString() << u"NoSuchPrinter"_qs << u"5"_qs
                                         << u"NoSuchPrinter"_qs;
        // The null printer makes setPrinter() leave the key out, so the report has to look for a
        // default printer.
        QTest::newRow("no default printer")
            << QString() << QString() << QString() << u"5"_qs << u"принтера по умолчанию"_qs;
    }

    void failureIsReportedAndNothingPrinted()
    {
        QFETCH(QString, replace);
        QFETCH(QString, with);
        QFETCH(QString, printer);
        QFETCH(QString, coordinatesId);
        QFETCH(QString, printMessage);
        // With a default printer present the print could go through and put a sticker on paper, so
        // the case is skipped before anything is written.
        if (printer.isEmpty() && !QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer; the case needs one without");

        if (replace == u"<delete>")
            QVERIFY(QFile::remove(stickerTemplatePath(m_station->dir())));
        else if (!replace.isEmpty())
            writeTemplate(replace, with);
        setPrinter(printer == u"<folder>" ? outFolder() : printer);
        StickerReport report(m_station->dir(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        // Loading must be silent in all these cases, the deleted file included; the reason comes
        // only with the print.
        QCOMPARE(m_messages.total(), 0);

        const QString failure = printOutcome(report, coordinatesId);
        // Letter case is ignored because the database may report the table name in capitals
        // although the query has it in lower case.
        QVERIFY2(failure.startsWith(u"Этикетка не напечатана: "_qs) &&
                     failure.contains(printMessage, Qt::CaseInsensitive),
                 qPrintable(failure));
        QCOMPARE(m_messages.total(), 0);
        QVERIFY(printedFiles().isEmpty());
    }

private:
    // Members are destroyed in reverse order, so the database connection declared below goes
    // before the station whose file it has open.
    std::unique_ptr<TempStation> m_station;
    StationDatabase m_database;
    RecordingMessages m_messages;
};

QTEST_MAIN(StickerReportTest)
#include "tst_sticker_report.moc"
