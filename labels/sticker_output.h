#pragma once

#include "labels/sticker_row.h"
#include "labels/sticker_template.h"

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

// The page of a template for a printer or PDF writer: the custom size and
// margins exactly as designed.
QPageLayout stickerPageLayout(const StickerPage &page);

// Paints one sticker per row, a page each, on a device whose page layout is
// already set. Throws StationError when the device refuses to paint.
void paintStickers(QPagedPaintDevice &device, const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows);

// The stickers as one PDF document, one page per row.
QByteArray stickerPdfDocument(const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows);

// Writes the stickers to a PDF file, one page per row. The file appears whole
// or not at all; a failed write throws StationError with the system's reason.
void writeStickerPdf(const QString &path, const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows);

// Where a print goes, from the INI key printer of section MAIN: a folder (a
// value with a path separator, or an existing folder under the start
// directory) receives each print as a PDF file; any other value names a
// printer queue, and empty means the system's default printer. Decided anew
// for every print, so a printer set up later is found without a restart.
class StickerPrintTarget
{
public:
    static StickerPrintTarget fromSetting(const QString &startDir, const QString &setting);

    // Prints without a dialog; throws StationError saying what went wrong
    // (no default printer, unknown or paused queue, folder not writable).
    void print(const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows) const;

    bool isFolder() const { return !m_folder.isEmpty(); }
    const QString &folder() const { return m_folder; }
    const QString &queueName() const { return m_queueName; }

private:
    void printToFolder(const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows) const;

    QString m_queueName;
    QString m_folder;
};

// A new file name in the folder for the next print; names sort in print order
// (date and time to the millisecond, then a running number).
QString nextStickerPdfPath(const QString &folder);
