#pragma once

#include <QString>
#include <QStringList>

// The fixed place: c:\Varmet_send\1111.log on Windows, ~/Varmet_send/1111.log
// elsewhere. One small file per platform, chosen by the build.
QString defaultTraceLogPath();

// Writes the lines to the file, replacing it: each line ended by CR LF, in
// the Windows Cyrillic code page, no byte-order mark. The folder is not
// created. Throws StationError with the file name and the system's reason.
void saveTraceLog(const QStringList &lines, const QString &path);
