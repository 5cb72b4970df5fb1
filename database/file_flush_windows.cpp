/*
 * Flushes through the C runtime's _commit(), which reports through errno too.
 */
#include "database/file_flush.h"

#include <cerrno>

#include <io.h>

QString flushToDisk(QFileDevice &file)
{
    if (::_commit(file.handle()) == 0)
        return {};
    return qt_error_string(errno);
}
