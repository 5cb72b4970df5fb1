#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

// Writes all of bytes to a file opened unbuffered: a write that stops short
// without an error as the disk fills up is continued, and that fails with
// the system's reason (the file's errorString()). False then.
bool writeAll(QFileDevice &file, const QByteArray &bytes);

// Writes bytes to path through a temporary file in the same folder that is
// renamed into place only once every byte was written: the file is whole or
// absent, and a file already there stays as it was. On failure throws
// StationError with `failure` (a sentence saying what was not written)
// followed by the system's reason.
void writeWholeFile(const QString &path, const QByteArray &bytes, const QString &failure);
