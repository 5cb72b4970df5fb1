#pragma once

#include <QString>

// The station's files are named on Windows (the optimiser's pictures, the
// installer's sticker template), where a name is found whatever the case of
// its letters. Returns the path of relativePath ("/"-separated) below folder,
// each part taken as written when an entry has exactly that name and
// otherwise matched without regard to case; when some part matches nothing,
// the path as written, so the caller reports the name it looked for.
QString findIgnoringCase(const QString &folder, const QString &relativePath);
