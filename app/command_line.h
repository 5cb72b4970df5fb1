#pragma once

#include <QString>
#include <QStringList>

// What one start of the program does. The station itself takes only
// --job; the tool modes run without a window and end.
enum class StartMode
{
    Station,
    InitDatabase,
    Import,
    Backup,
    Report,
    Dashboard,
    Settings,
    Help,
    Version,
};

// The mode the arguments (without the program name) ask for: a tool flag
// anywhere among them picks that tool, anything else is the station.
StartMode startModeOf(const QStringList &arguments);

// The value after a command-line flag, or an empty text.
QString optionValue(const QStringList &arguments, const QString &flag);

// The start folder of --dir, or the current folder.
QString startDirOf(const QStringList &arguments);

// The usage text of --help.
QString usageText();

// The program name and version of --version.
QString versionText();

// The job file of the station's --job: its folder is imported at start as
// the job button imports a picked file's; empty without one.
QString stationJobFile(const QStringList &arguments);

// One warning line naming the arguments a station ignores (Qt's own options
// are already taken out by then); empty when there are none.
QString ignoredArgumentsWarning(const QStringList &arguments);
