/*
 * Flushes through fsync() and turns errno into the returned reason.
 */
#include "database/file_flush.h"

#include <cerrno>

#include <unistd.h>

QString flushToDisk(QFileDevice &file)
{
    if (::fsync(file.handle()) == 0)
        return {};
    return qt_error_string(errno);
}
