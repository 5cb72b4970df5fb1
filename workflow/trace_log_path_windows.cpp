/*
 * Gives the trace log's place on Windows as a constant path.
 */
#include "workflow/trace_log_file.h"

QString defaultTraceLogPath()
{
    return QStringLiteral("c:\\Varmet_send\\1111.log");
}
