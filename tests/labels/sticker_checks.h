#pragma once

#include "labels/sticker_report.h"
#include "labels/sticker_row.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

// Label rows and the outside tools that read a sticker the way a person
// would: pdftotext for the texts, pdfinfo for the pages, zbarimg for the QR.

inline StickerRow labelRow(const QString &pole07, const QString &pole12)
{
    return {{QStringLiteral("PIECE"), QStringLiteral("http://station-1:8080/piece/V1-7KQ2MX-7YE0NC9DWHFP-7-1")},
            {QStringLiteral("STICKERSID"), QStringLiteral("1")},
            {QStringLiteral("COORDINATESID"), QStringLiteral("5")},
            {QStringLiteral("POLE01"), QStringLiteral("1200")},
            {QStringLiteral("POLE02"), QStringLiteral("800")},
            {QStringLiteral("POLE03"), QStringLiteral("123456")},
            {QStringLiteral("POLE04"), QStringLiteral("7")},
            {QStringLiteral("POLE07"), pole07},
            {QStringLiteral("POLE08"), QStringLiteral("20.09.2023")},
            {QStringLiteral("POLE12"), pole12}};
}

// For isql: the label rows of COORDINATESID 5, a normal sticker and a
// remnant ("$"), as the job import leaves them.
inline QString positionFiveLabelRowsSql()
{
    return QStringLiteral(
        "INSERT INTO STICKERS (COORDINATESID, POLE01, POLE02, POLE03, POLE04, POLE07, POLE08, POLE12) "
        "VALUES (5, '1200', '800', '123456', '7', '4LAM4', '20.09.2023', '');\n"
        "INSERT INTO STICKERS (COORDINATESID, POLE01, POLE02, POLE03, POLE12) "
        "VALUES (5, '640', '480', 'Б-12', '$');\n");
}

// Prints the label rows of coordinatesId and says how the report ended it,
// on its printing thread: empty when it printed, else the reason it gave.
inline QString printOutcome(StickerReport &report, const QString &coordinatesId)
{
    QSignalSpy failed(&report, &StickerReport::printFailed);
    QSignalSpy printed(&report, &StickerReport::printed);
    report.printSticker(coordinatesId);
    if (!QTest::qWaitFor([&] { return report.waitingCount() == 0; }, 60000))
        return QStringLiteral("the print did not end");
    if (failed.size() + printed.size() != 1)
        return QStringLiteral("the print ended in %1 failures and %2 successes").arg(failed.size()).arg(printed.size());
    return failed.isEmpty() ? QString() : failed.first().first().toString();
}

struct ToolRun
{
    int exitCode = -1;
    QString output;
};

inline bool hasTool(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

inline ToolRun runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

// The text of one page (1-based), lines joined with single spaces.
inline QString pdfPageText(const QString &pdf, int page)
{
    const QString number = QString::number(page);
    const ToolRun run = runTool(QStringLiteral("pdftotext"),
                                {QStringLiteral("-f"), number, QStringLiteral("-l"), number, pdf, QStringLiteral("-")});
    return run.output.simplified();
}

inline int pdfPageCount(const QString &pdf)
{
    const ToolRun run = runTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : run.output.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// What zbarimg decodes from an image file; exit code 4 means nothing found.
inline ToolRun decodeBarcodes(const QString &image)
{
    return runTool(QStringLiteral("zbarimg"),
                   {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("--nodbus"), image});
}
