#pragma once

#include <QString>
#include <QStringList>

// Where the trace memo is saved: the INI value tracelog of section MAIN when
// the installation names one, else the station's fixed place for it.
QString traceLogPath(const QString &startDir);

// The fixed place: c:\Varmet_send\1111.log on Windows, ~/Varmet_send/1111.log
// elsewhere. One small file per platform, chosen by the build.
QString defaultTraceLogPath();

// Writes the lines to the file, replacing it: each line ended by CR LF, in
// the Windows Cyrillic code page, no byte-order mark. The folder is not
// created. Throws StationError with the file name and the system's reason.
void saveTraceLog(const QStringList &lines, const QString &path);
