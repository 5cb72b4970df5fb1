/*
 * Prints label rows as one sticker per page, either into a new PDF file in a folder or onto a
 * printer queue. StickerPrintTarget makes that choice from the setting, and print follows it. The
 * folder route checks the folder, picks an unused name, renders the document in memory and hands
 * the bytes on to be written. A refusal by the paint device or the folder is thrown as
 * StationError.
 */
#include "labels/sticker_output.h"

#include "core/station_error.h"
#include "core/whole_file.h"
#include "labels/sticker_queue.h"
#include "labels/sticker_renderer.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include <atomic>

QPageLayout stickerPageLayout(const StickerPage &page)
{
    // ExactMatch keeps a size close to a standard one from being replaced by it; with Portrait the
    // width stays the width even on a sticker wider than high.
    const QPageSize size(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter, QStringLiteral("Sticker"),
                         QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, page.marginsMm, QPageLayout::Millimeter);
}

void paintStickers(QPagedPaintDevice &device, const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw StationError(QStringLiteral("устройство печати не начинает задание"));
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The device begins with a page ready, so a new one is asked for from the second row on;
        // asking earlier would put a blank page first.
        if (i > 0 && !device.newPage())
            throw StationError(QStringLiteral("устройство печати не начинает новую страницу"));
        paintStickerPage(painter, stickerTemplate, rows.at(i), i == 0);
    }
    // Ended by hand: the painter's destructor would also end the job but could not report a
    // failure.
    if (!painter.end())
        throw StationError(QStringLiteral("устройство печати не завершило задание"));
}

QByteArray stickerPdfDocument(const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows)
{
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&document);
        writer.setCreator(QStringLiteral("Varmet"));
        writer.setTitle(QStringLiteral("Этикетка"));
        writer.setPageLayout(stickerPageLayout(stickerTemplate.page));
        paintStickers(writer, stickerTemplate, rows);
    }
    return document.data();
}

void writeStickerPdf(const QString &path, const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows)
{
    // The PDF writer ignores write errors (a full disk leaves an empty or
    // cut-short file), so the document is made in memory and then written
    // whole or not at all.
    writeWholeFile(path, stickerPdfDocument(stickerTemplate, rows),
                   QStringLiteral("файл ") + QDir::toNativeSeparators(path) + QStringLiteral(" не записан: "));
}

QString nextStickerPdfPath(const QString &folder)
{
    // Shared by the printing threads of every report in the process.
    static std::atomic<int> runningNumber = 0;
    const QDir dir(folder);
    QString path;
    do {
        // The counter rises on every try, so two prints in the same millisecond still get
        // different names, and a taken name leads to a new one.
        path = dir.filePath(QStringLiteral("sticker-%1-%2.pdf")
                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
                                .arg(++runningNumber, 6, 10, QLatin1Char('0')));
    } while (QFileInfo::exists(path));
    return path;
}

StickerPrintTarget StickerPrintTarget::fromSetting(const QString &startDir, const QString &setting)
{
    StickerPrintTarget target;
    const QString value = setting.trimmed();
    // INI files written on Windows may use backslashes.
    const QString path = QString(value).replace(u'\\', u'/');
    // An empty path resolves to the start directory itself, normally an existing folder; hence the
    // test for an empty value below, which leaves it to the default printer.
    const QString absolute = QDir(startDir).absoluteFilePath(path);
    // A print queue's name never holds a "/", so a path is always a folder.
    if (!value.isEmpty() && (path.contains(u'/') || QFileInfo(absolute).isDir()))
        target.m_folder = QDir::cleanPath(absolute);
    else
        target.m_queueName = value;
    return target;
}

void StickerPrintTarget::print(const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows) const
{
    if (isFolder())
        printToFolder(stickerTemplate, rows);
    else
        printStickersToQueue(m_queueName, stickerTemplate, rows);
}

void StickerPrintTarget::printToFolder(const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows) const
{
    // Created first, since the writable test below fails for a missing folder.
    if (!QDir().mkpath(m_folder))
        throw StationError(QStringLiteral("папка ") + QDir::toNativeSeparators(m_folder) +
                           QStringLiteral(" не создаётся"));
    if (!QFileInfo(m_folder).isWritable())
        throw StationError(QStringLiteral("нет права записи в папку ") + QDir::toNativeSeparators(m_folder));
    writeStickerPdf(nextStickerPdfPath(m_folder), stickerTemplate, rows);
}
