#pragma once

#include "ini_file.h"

// The database password is an installation value (section MAIN, key
// "password") so that a station on a server can have its own; the embedded
// engine does not check it. It is never shown or logged.
inline QString stationDatabasePassword(const QString &startDir)
{
    return readOptionalIniValue(startDir, QStringLiteral("password"), QStringLiteral("plumbfox7"));
}
