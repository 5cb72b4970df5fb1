#pragma once

#include "labels/sticker_template.h"

#include <QString>

// The sticker layout the station ships with, kept as a template file in the
// program's resources.
StickerTemplate defaultStickerTemplate();

// Writes the shipped template to startDir/Reports/sticker.fr3 (the folder is
// made when missing). Throws StationError when the file cannot be written.
void writeDefaultStickerTemplate(const QString &startDir);
