#pragma once

#include "labels/sticker_layout.h"
#include "labels/sticker_row.h"
#include "labels/sticker_template.h"

#include <QImage>

class QPainter;

// Draws stickers with QPainter on any device: printer, PDF writer, image.
// Millimetres are converted with the device's own resolution, so the same
// code gives the same sticker on paper, in a PDF and on screen.

// One band for one row, its top-left corner at the painter's origin. With a
// visible area (millimetres in band coordinates) objects wholly outside it
// are left out, so nothing of them can bleed over the label's edge.
void paintBand(QPainter &painter, const StickerTemplate &stickerTemplate, const StickerBand &band,
               const StickerRow &row, const QRectF &visibleMm = QRectF());

// One sticker as it prints: the painter's origin is the top-left corner of
// the printable area. The report title comes first on the first sticker of a
// print, then the data band, and the page footer sits at the bottom.
// Everything outside the printable area is cut off; the data band is taller
// than the label, and what lies below the label's edge does not print.
void paintStickerPage(QPainter &painter, const StickerTemplate &stickerTemplate, const StickerRow &row,
                      bool firstSticker);

// The whole data band of one row on white, at the given resolution: the
// designer's preview, and what the checks decode the QR code from.
QImage renderBandImage(const StickerTemplate &stickerTemplate, const StickerRow &row, int dotsPerInch);

// Where an object leaves ink, in band millimetres: its box, or for a QR code
// whose height follows the code, the code and its text wherever they reach.
QRectF inkedAreaMm(const PlacedObject &placed);

// Whether the object prints whole inside its box: a text wrapped at the box's
// width within its height (what does not fit is cut at the box's edge), a QR
// code cut at its box when its height does not follow the code.
bool contentFitsBox(const PlacedObject &placed);
