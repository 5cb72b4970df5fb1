#include "workflow/trace_log_file.h"

#include <QDir>

// No drive C: here; the same folder and name under the operator's home.
QString defaultTraceLogPath()
{
    return QDir::home().filePath(QStringLiteral("Varmet_send/1111.log"));
}
