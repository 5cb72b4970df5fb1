#include "app/tool_modes.h"

#include "app/dashboard_command.h"
#include "app/init_command.h"
#include "app/report_command.h"
#include "app/settings_command.h"
#include "app/station_lock.h"
#include "core/station_error.h"
#include "database/station_backup.h"
#include "jobs/headless_import.h"

#include <QDir>
#include <QTextStream>

namespace {

int initDatabase(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    InitOptions options;
    options.startDir = optionValue(arguments, QStringLiteral("--init-db"));
    options.comPort = optionValue(arguments, QStringLiteral("--comport"));
    options.jobFolder = optionValue(arguments, QStringLiteral("--job-folder"));
    options.printer = optionValue(arguments, QStringLiteral("--printer"));
    options.database = optionValue(arguments, QStringLiteral("--database"));
    if (arguments.contains(QStringLiteral("--station")))
        options.station = optionValue(arguments, QStringLiteral("--station"));
    // Firebird's own variables, so the password is never on a command line.
    if (const QString user = qEnvironmentVariable("ISC_USER"); !user.isEmpty())
        options.login.user = user;
    options.login.password = qEnvironmentVariable("ISC_PASSWORD");
    if (options.startDir.isEmpty() || (arguments.contains(QStringLiteral("--printer")) && options.printer.isEmpty()) ||
        (!options.database.isEmpty() && options.login.password.isEmpty())) {
        err << "usage: Varmet --init-db DIR [--comport DEVICE] [--job-folder DIR] [--printer QUEUE|FOLDER]\n"
               "                     [--database HOST[/PORT]:PATH] [--station NAME]\n"
               "       (with --database, the server's user and password in the environment variables ISC_USER\n"
               "        (SYSDBA when unset) and ISC_PASSWORD)"
            << Qt::endl;
        return 2;
    }
    return runInitCommand(options, out, err);
}

int import(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const QString jobFolder = optionValue(arguments, QStringLiteral("--import"));
    const QString startDir = startDirOf(arguments);
    if (jobFolder.isEmpty()) {
        err << "usage: Varmet --import JOBFOLDER [--dir STARTDIR]" << Qt::endl;
        return 2;
    }
    // The station imports into the database it works from: a second writer
    // would replace the job under it while it cuts.
    StationLock lock(startDir);
    // The lock stays with this local until the import returns, so a station taking the same lock
    // is refused meanwhile. A folder that merely refuses the lock file does not stop the import
    // here.
    if (!lock.take().isEmpty() && lock.heldByAStation()) {
        err << QStringLiteral("В папке \"%1\" работает станция: задание не загружено. Загрузите задание на "
                              "станции кнопкой выбора задания.")
                   .arg(QDir::toNativeSeparators(startDir))
            << Qt::endl;
        return HeadlessImportStationRunning;
    }
    return runHeadlessImport(jobFolder, startDir, out, err);
}

int backup(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    StationBackup backup;
    backup.startDir = startDirOf(arguments);
    backup.backupFolder = optionValue(arguments, QStringLiteral("--backup"));
    const QString keep = optionValue(arguments, QStringLiteral("--keep"));
    // Without --keep the preset keepDays stands and this flag stays true. Text such as "7d" makes
    // toInt clear the flag, while "0" parses but fails the lower bound of one day below.
    bool keepValid = true;
    if (!keep.isEmpty())
        backup.keepDays = keep.toInt(&keepValid);
    if (backup.backupFolder.isEmpty() || !keepValid || backup.keepDays < 1) {
        err << "usage: Varmet --backup BACKUPDIR [--dir STARTDIR] [--keep DAYS]" << Qt::endl;
        return 2;
    }
    // A StationError ends in code 1, which lets a calling script tell a failed backup from wrong
    // usage, code 2.
    try {
        const QString written = takeStationBackup(backup);
        out << "Backup written: " << written << Qt::endl;
        return 0;
    } catch (const StationError &error) {
        err << "Varmet backup failed: " << error.message() << Qt::endl;
        return 1;
    }
}

} // namespace

int runToolMode(StartMode mode, const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (mode) {
    case StartMode::InitDatabase:
        return initDatabase(arguments, out, err);
    case StartMode::Import:
        return import(arguments, out, err);
    case StartMode::Backup:
        return backup(arguments, out, err);
    case StartMode::Report:
        return runReportCommand(arguments, out, err);
    case StartMode::Dashboard:
        return runDashboardCommand(arguments, out, err);
    case StartMode::Settings:
        return runSettingsCommand(arguments, out, err);
    case StartMode::Help:
        out << usageText() << Qt::endl;
        return 0;
    case StartMode::Version:
        out << versionText() << Qt::endl;
        return 0;
    case StartMode::Station:
        break;
    }
    err << usageText() << Qt::endl;
    return 2;
}
