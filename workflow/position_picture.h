#pragma once

#include <QImage>
#include <QString>

// Reads a position's PNG picture; throws StationError naming the file when it
// is missing or unreadable.
QImage readPositionPicture(const QString &path);
