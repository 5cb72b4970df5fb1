#pragma once

#include "sticker_row.h"
#include "sticker_template.h"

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

// Writes the stickers to a PDF file, one page per row. The file appears whole
// or not at all; a failed write throws StationError with the system's reason.
void writeStickerPdf(const QString &path, const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows);

// Where a print goes, from the INI key printer of section MAIN: empty means
// the system's default printer; a name of an installed printer means that
// printer; a folder (a path, or an existing folder under the start
// directory) receives each print as a PDF file. Decided anew for every print,
// so a printer plugged in later is found without a restart.
class StickerPrintTarget
{
public:
    static StickerPrintTarget fromSetting(const QString &startDir, const QString &setting);

    // Prints without a dialog; throws StationError saying what went wrong
    // (no default printer, unknown printer, folder not writable).
    void print(const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows) const;

    bool isFolder() const { return !m_folder.isEmpty(); }
    const QString &folder() const { return m_folder; }
    const QString &printerName() const { return m_printerName; }

private:
    void printToPrinter(const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows) const;
    void printToFolder(const StickerTemplate &stickerTemplate, const QList<StickerRow> &rows) const;

    QString m_printerName;
    QString m_folder;
};

// A new file name in the folder for the next print; names sort in print order
// (date and time to the millisecond, then a running number).
QString nextStickerPdfPath(const QString &folder);
