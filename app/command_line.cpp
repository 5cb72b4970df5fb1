/*
 * Turns the argument list into a start mode, option values and printed texts. Everything here
 * works on the list it is given and keeps no state, so the functions can be called in any order.
 * The value lookups share optionValue, which reads the first occurrence of a flag.
 */
#include "app/command_line.h"

#include "app/station_release.h"

#include <QDir>

#include <algorithm>

StartMode startModeOf(const QStringList &arguments)
{
    // Help and version first: they only print, whatever else was typed.
    if (arguments.contains(QStringLiteral("--help")))
        return StartMode::Help;
    if (arguments.contains(QStringLiteral("--version")))
        return StartMode::Version;
    // From here the order of the tests settles a mix of tool flags: "--backup X --import Y" starts
    // the import, wherever the flags stand.
    if (arguments.contains(QStringLiteral("--init-db")))
        return StartMode::InitDatabase;
    if (arguments.contains(QStringLiteral("--import")))
        return StartMode::Import;
    if (arguments.contains(QStringLiteral("--backup")))
        return StartMode::Backup;
    if (arguments.contains(QStringLiteral("--report")))
        return StartMode::Report;
    if (arguments.contains(QStringLiteral("--dashboard")))
        return StartMode::Dashboard;
    if (arguments.contains(QStringLiteral("--settings")))
        return StartMode::Settings;
    return StartMode::Station;
}

QString optionValue(const QStringList &arguments, const QString &flag)
{
    const qsizetype at = arguments.indexOf(flag);
    // A flag that is absent or stands last gives an empty text. For "--dir" and "C" the flag is at
    // 0, and 0 + 1 < 2 lets "C" through.
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

QString startDirOf(const QStringList &arguments)
{
    const QString startDir = optionValue(arguments, QStringLiteral("--dir"));
    // A missing --dir and an empty value both fall back to the current folder.
    return startDir.isEmpty() ? QDir::currentPath() : startDir;
}

QString usageText()
{
    return QStringLiteral(
        "usage: Varmet [--job JOBFILE]  the station, started in its start folder; with --job it\n"
        "                            imports that job file's folder at start, as the job button does\n"
        "       Varmet --init-db DIR [--comport DEVICE] [--job-folder DIR] [--printer QUEUE|FOLDER]\n"
        "                            [--database HOST[/PORT]:PATH] [--station NAME]\n"
        "       Varmet --import JOBFOLDER [--dir STARTDIR]\n"
        "       Varmet --report [--from DATE] [--to DATE] [--dir STARTDIR] [--csv FILE]\n"
        "       Varmet --backup BACKUPDIR [--dir STARTDIR] [--keep DAYS]\n"
        "       Varmet --dashboard [--listen ADDRESS:PORT] [--dir STARTDIR]\n"
        "       Varmet --settings [--dir STARTDIR] [KEY [VALUE]]\n"
        "       Varmet --help | --version");
}

QString versionText()
{
    // The macro has to expand to a string literal, since it is joined to the text before it at
    // compile time.
    return QStringLiteral("Varmet " VARMET_VERSION);
}

QString stationJobFile(const QStringList &arguments)
{
    return optionValue(arguments, QStringLiteral("--job"));
}

QString ignoredArgumentsWarning(const QStringList &arguments)
{
    QStringList ignored = arguments;
    const qsizetype job = ignored.indexOf(QStringLiteral("--job"));
    // Takes out the flag with its value, or the flag alone when it stands last: in a list of three
    // with --job at 2, min(2, 3 - 2) removes one entry. A second --job stays and is named in the
    // warning.
    if (job >= 0)
        ignored.remove(job, std::min<qsizetype>(2, ignored.size() - job));
    if (ignored.isEmpty())
        return {};
    return QStringLiteral("Varmet: the station takes only --job JOBFILE, ignored: ") + ignored.join(u' ');
}
