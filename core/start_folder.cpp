/*
 * Gives each installation value its key in section MAIN of the INI file and passes database
 * questions on to their own helpers. Required values use the lookup that answers a missing key
 * with an error text, optional ones the lookup that answers with a default.
 */
#include "core/start_folder.h"

#include "core/event_log.h"
#include "core/ini_file.h"
#include "core/number_format.h"

#include <QDir>

namespace {

const QString MainSection = QStringLiteral("MAIN");

} // namespace

QString StartFolder::stationName() const
{
    return readIniParam(m_path, MainSection, QStringLiteral("arm"));
}

int StartFolder::offset() const
{
    // A missing key yields the lookup's error text, which is no integer, so parseInt throws for
    // absent and malformed values alike.
    return NumberFormat::parseInt(readIniParam(m_path, MainSection, QStringLiteral("smeschenie")));
}

QString StartFolder::jobFolder() const
{
    return readIniParam(m_path, MainSection, QStringLiteral("patch"));
}

QString StartFolder::printer() const
{
    return readOptionalIniValue(m_path, QStringLiteral("printer"), QString());
}

QString StartFolder::traceLogPath(const QString &defaultPath) const
{
    return readOptionalIniValue(m_path, QStringLiteral("tracelog"), defaultPath);
}

DatabaseLocation StartFolder::database() const
{
    return stationDatabaseLocation(m_path);
}

QString StartFolder::databasePassword() const
{
    return stationDatabasePassword(m_path);
}

QString StartFolder::cutJournalPath() const
{
    return QDir(EventLog::folderIn(m_path)).filePath(QStringLiteral("cut-journal.txt"));
}
