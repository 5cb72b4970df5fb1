/*
 * Prints stickers by painting straight onto a QPrinter. The printer is looked up first, by name or
 * as the system default, then given the sticker's page layout, and only then painted on.
 */
#include "labels/sticker_queue.h"

#include "core/station_error.h"
#include "labels/sticker_output.h"

#include <QPrinter>
#include <QPrinterInfo>

// Systems without CUPS print through Qt's printer support.
void printStickersToQueue(const QString &queueName, const StickerTemplate &stickerTemplate,
                          const QList<StickerRow> &rows)
{
    const QPrinterInfo info =
        queueName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(queueName);
    if (info.isNull()) {
        // Without a printer Qt would quietly fall back to PDF output with no file.
        throw StationError(queueName.isEmpty()
                               ? QStringLiteral("в системе нет принтера по умолчанию")
                               : QStringLiteral("принтер «") + queueName + QStringLiteral("» не найден"));
    }
    QPrinter printer(info, QPrinter::HighResolution);
    // Keeps the painter's origin at the corner inside the margins, which is where the sticker's
    // coordinates start.
    printer.setFullPage(false);
    printer.setDocName(QStringLiteral("Этикетка"));
    // Must precede painting, because the first page opens with the current layout. A refusal
    // throws before a job is begun.
    if (!printer.setPageLayout(stickerPageLayout(stickerTemplate.page)))
        throw StationError(QStringLiteral("принтер «") + info.printerName() +
                           QStringLiteral("» не принимает размер этикетки"));
    paintStickers(printer, stickerTemplate, rows);
}
