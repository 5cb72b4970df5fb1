/*
 * Prints stickers from a temporary station into a private CUPS queue and checks the PDF that comes
 * out, or the single failure text when the queue cannot take the job. initTestCase() starts the
 * scheduler, points CUPS at it through the environment, adds the queue and fills the station
 * database; the tests share all of these. A test writes the printer setting first, then builds a
 * StickerReport, loads the template and prints position 5. Delivery happens outside the test
 * process, so the page count is polled.
 */
#include "database/station_database.h"
#include "labels/sticker_report.h"
#include "private_print_service.h"
#include "sticker_checks.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// Stickers through a real CUPS queue: the test runs a scheduler of its own
// with a 100 x 35 mm PDF label queue, prints through the station's sticker
// report and reads the document the queue delivered.
class StickerPrintQueueTest : public QObject
{
    Q_OBJECT

private:
    // The queue is set up to write here and init() deletes the file, so its presence means that a
    // job of the current case was delivered.
    QString printedPdf() const { return m_service->path(u"out/stickers.pdf"_qs); }

    void setPrinter(const QString &value) const
    {
        // An empty value still writes the key, as a bare "printer=" line; the default printer case
        // depends on that.
        m_station->writeIni(u"[MAIN]\narm=Станок 1\nsmeschenie=0\nprinter="_qs + value + u'\n');
    }

    QString waitingJobs() const
    {
        QString jobs;
        // lpstat -o lists jobs that have not completed. Trimming drops the line end, so an empty
        // result means that nothing waits.
        m_service->runTool(u"lpstat"_qs, {u"-o"_qs}, &jobs);
        return jobs.trimmed();
    }

private slots:
    void initTestCase()
    {
        if (!hasTool(u"pdftotext"_qs) || !hasTool(u"pdfinfo"_qs))
            QSKIP("pdftotext and pdfinfo are needed: install poppler-utils (scripts/install-deps.sh)");
        m_service = std::make_unique<PrivatePrintService>();
        if (!m_service->problem().isEmpty())
            QSKIP(qPrintable(m_service->problem()));
        // Before the station's first call into CUPS, which keeps the server.
        qputenv("CUPS_SERVER", QFile::encodeName(m_service->socketPath()));
        // A default printer the machine's user chose (~/.cups/lpoptions)
        // would win over the private server's default.
        qputenv("HOME", QFile::encodeName(QFileInfo(m_service->socketPath()).absolutePath()));
        const QString added = m_service->addLabelQueue(u"Stickers"_qs, printedPdf());
        QVERIFY2(added.isEmpty(), qPrintable(added));
        // Makes Stickers the server's default, which the case with an empty printer setting needs
        // to reach the same queue.
        QCOMPARE(m_service->runTool(u"lpadmin"_qs, {u"-d"_qs, u"Stickers"_qs}), 0);

        m_station = std::make_unique<TempStation>();
        QVERIFY2(m_station->isValid(), qPrintable(m_station->error()));
        const QString output = m_station->isql(positionFiveLabelRowsSql() + u"COMMIT;\n"_qs);
        QVERIFY2(!output.contains(u"Statement failed"_qs), qPrintable(output));
        m_database.connect(m_station->databasePath());
    }

    void init()
    {
        // A PDF left by the case before would satisfy the page count at once, or break the check
        // that a faulty queue delivered nothing.
        QFile::remove(printedPdf());
        m_messages.clear();
    }

    void printsOnePagePerLabelRowOnTheQueue_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::newRow("queue by name") << u"Stickers"_qs;
        QTest::newRow("system's default printer") << QString();
    }

    void printsOnePagePerLabelRowOnTheQueue()
    {
        QFETCH(QString, printer);
        setPrinter(printer);
        StickerReport report(m_station->dir(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();
        QCOMPARE(printOutcome(report, u"5"_qs), QString());
        QCOMPARE(m_messages.total(), 0);

        // The print call returns before CUPS has delivered the document, so the count is retried
        // for up to 30 seconds. Two pages stand for the two label rows of position 5.
        QTRY_COMPARE_WITH_TIMEOUT(pdfPageCount(printedPdf()), 2, 30000);
        const ToolRun info = runTool(u"pdfinfo"_qs, {printedPdf()});
        // The label size in points: 100 / 25.4 * 72 = 283.5 and 35 / 25.4 * 72 = 99.2, which the
        // page holds as 283 x 99.
        QVERIFY2(info.output.contains(u"Page size:       283 x 99 pts"_qs), qPrintable(info.output));
        const QString first = pdfPageText(printedPdf(), 1);
        for (const QString &text : {u"Заказ №"_qs, u"123456"_qs, u"Поз. №"_qs, u"1200x800"_qs, u"Дата: 20.09.2023"_qs})
            QVERIFY2(first.contains(text), qPrintable(text + u" not on: "_qs + first));
        const QString second = pdfPageText(printedPdf(), 2);
        // The second row is a remnant. The missing order caption shows that the page got its own
        // layout and not that of page 1.
        QVERIFY2(second.contains(u"Остаток"_qs) && second.contains(u"Ячейка: Б-12"_qs) &&
                     second.contains(u"640x480"_qs) && !second.contains(u"Заказ"_qs),
                 qPrintable(second));
    }

    // A queue that cannot print now gives one failure naming it and what is
    // wrong; nothing waits in CUPS to come out later, and once the queue is
    // set right the next print goes through.
    void queueFaultIsOneFailureAndNothingQueued_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("repair");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such queue") << u"NoSuchQueue"_qs << QString() << QString()
                                       << u"Этикетка не напечатана: принтер «NoSuchQueue» не найден"_qs;
        // A disabled queue still accepts jobs and holds them, so a sticker sent to it would come
        // out after cupsenable. This is the case that needs the check for waiting jobs most.
        QTest::newRow("paused") << u"Stickers"_qs << u"cupsdisable"_qs << u"cupsenable"_qs
                                << u"Этикетка не напечатана: принтер «Stickers» приостановлен"_qs;
        QTest::newRow("rejecting jobs") << u"Stickers"_qs << u"cupsreject"_qs << u"cupsaccept"_qs
                                        << u"Этикетка не напечатана: принтер «Stickers» не принимает задания"_qs;
    }

    void queueFaultIsOneFailureAndNothingQueued()
    {
        QFETCH(QString, printer);
        QFETCH(QString, fault);
        QFETCH(QString, repair);
        QFETCH(QString, message);
        if (!fault.isEmpty())
            QCOMPARE(m_service->runTool(fault, {printer}), 0);
        // A failed check returns from the function at once. The guard still repairs the queue
        // then, so the next case does not start with it paused or rejecting.
        auto repairQueue = qScopeGuard([&] {
            if (!repair.isEmpty())
                m_service->runTool(repair, {printer});
        });
        setPrinter(printer);
        StickerReport report(m_station->dir(), m_database, DatabaseLogin(), m_messages);
        report.loadTemplate();

        const QString failure = printOutcome(report, u"5"_qs);
        QVERIFY2(failure.startsWith(message), qPrintable(failure));
        QCOMPARE(m_messages.total(), 0);
        QCOMPARE(waitingJobs(), QString());
        QVERIFY(!QFile::exists(printedPdf()));

        // From here the repair is run by hand, because the guard ignores the exit code and this
        // one has to be checked.
        repairQueue.dismiss();
        if (repair.isEmpty())
            return;
        QCOMPARE(m_service->runTool(repair, {printer}), 0);
        // The same report object prints again without reloading, so the earlier failure must leave
        // nothing behind in it.
        QCOMPARE(printOutcome(report, u"5"_qs), QString());
        QTRY_COMPARE_WITH_TIMEOUT(pdfPageCount(printedPdf()), 2, 30000);
    }

private:
    std::unique_ptr<PrivatePrintService> m_service;
    std::unique_ptr<TempStation> m_station;
    StationDatabase m_database;
    RecordingMessages m_messages;
};

QTEST_MAIN(StickerPrintQueueTest)
#include "tst_sticker_print_queue.moc"
