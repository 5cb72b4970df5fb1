#include "core/database_location.h"

#include "core/file_lookup.h"
#include "core/ini_file.h"
#include "core/station_error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

DatabaseLocation databaseLocationOf(const QString &startDir, const QString &setting)
{
    // A database copied from a Windows station may be named kv.gdb: found
    // whatever the case of its name, like the INI file and the template.
    if (setting.isEmpty())
        return {QFileInfo(findIgnoringCase(startDir, QStringLiteral("KV.GDB"))).absoluteFilePath(), false};
    // A host name or address, an optional port after "/", then the path on
    // that server after the first ":".
    static const QRegularExpression serverForm(QStringLiteral("^[A-Za-z0-9._-]+(/[0-9]{1,5})?:\\S.*$"));
    if (!serverForm.match(setting).hasMatch())
        throw StationError(QStringLiteral("Строка database=%1 в Korvel.INI не понята, база данных не открыта. Впишите "
                                          "сервер:путь или сервер/порт:путь, либо ничего для KV.GDB в папке запуска.")
                               .arg(setting));
    return {setting, true};
}

DatabaseLocation stationDatabaseLocation(const QString &startDir)
{
    return databaseLocationOf(startDir, readOptionalIniValue(startDir, QStringLiteral("database"), QString()));
}

DatabaseLogin stationDatabaseLogin(const QString &startDir)
{
    DatabaseLogin login;
    if (const QString user = readOptionalIniValue(startDir, QStringLiteral("user"), QString()); !user.isEmpty())
        login.user = user;
    login.password = readOptionalIniValue(startDir, QStringLiteral("password"), QString());
    return login;
}
