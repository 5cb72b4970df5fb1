/*
 * Makes one dated folder with a station's database, settings file and sticker templates, then
 * deletes dated folders that are too old. Each step throws when it fails, and the clean-up comes
 * last, so a failed backup never costs an older one. The mark file ties both halves together: it
 * is written before anything is copied, and the clean-up deletes just the folders that carry it.
 */
#include "database/station_backup.h"

#include "core/start_folder.h"

#include "core/ini_file.h"
#include "core/station_error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Both names the day folders and reads their dates back in the clean-up; folders named in another
// format would no longer be found for removal.
const QString DayFormat = QStringLiteral("yyyy-MM-dd");
// Written first into every day folder: the clean-up removes only folders that
// hold it. A folder merely named like a day may be anyone's, and its name
// alone cannot tell.
const QString DayMark = QStringLiteral(".varmet-backup");

void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw StationError(
            QStringLiteral(
                "Папка резервной копии %1 не создаётся: проверьте, что носитель подключён и доступен для записи.")
                .arg(path));
}

void copyFile(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite, so a copy from earlier the same day has to go first.
    QFile::remove(to);
    QFile source(from);
    if (!source.copy(to))
        throw StationError(QStringLiteral("Файл %1 не скопирован в %2: проверьте место и права в папке резервной "
                                          "копии. %3")
                               .arg(from, to, source.errorString()));
}

void copyFolder(const QString &from, const QString &to)
{
    // Lists files at every depth, hidden ones included. Folders are made as their files need them,
    // so an empty folder is not carried over.
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The path below from is kept: from/a/b.txt becomes to/a/b.txt.
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        makeFolder(QFileInfo(target).absolutePath());
        copyFile(file, target);
    }
}

// gbak reads the database through the engine like any client, so it works
// while the station has it open. It logs in as the station does (only
// SYSDBA and the owner may back a database up); the password goes through
// Firebird's own environment variables, never on gbak's command line where
// ps shows it.
void backUpDatabase(const QString &startDir, const QString &target)
{
    const DatabaseLocation location = StartFolder(startDir).database();
    // gbak writes under a temporary name, so an earlier backup of the same day stays in place
    // until the new one is complete.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    const DatabaseLogin login = StartFolder(startDir).databaseLogin();
    // Starts from the station's own environment, so gbak still gets PATH and the like; the login
    // is added for the child process alone.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), login.user);
    environment.insert(QStringLiteral("ISC_PASSWORD"), login.password);
    QProcess gbak;
    gbak.setProcessEnvironment(environment);
    // Error output joins the normal output, so the readAll below finds gbak's reason for the
    // message.
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-b"), location.connectionName, partial});
    if (!gbak.waitForStarted())
        throw StationError(QStringLiteral("gbak не запускается, база данных не сохранена: установите пакет "
                                          "firebird3.0-utils. %1")
                               .arg(gbak.errorString()));
    // Without the -1 the wait would end after Qt's default 30 seconds, and a large database takes
    // longer.
    gbak.waitForFinished(-1);
    // The exit code means something only after a normal exit, so a crash is tested for separately.
    if (gbak.exitStatus() != QProcess::NormalExit || gbak.exitCode() != 0) {
        QFile::remove(partial);
        const QString reason = QString::fromLocal8Bit(gbak.readAll()).simplified();
        throw StationError(QStringLiteral("gbak не сохранил базу данных %1: проверьте место в папке резервной копии и "
                                          "связь с базой. %2")
                               .arg(location.connectionName, reason));
    }
    // QFile::rename does not replace an existing file, so the old backup is removed first, now
    // that the new one is whole.
    QFile::remove(target);
    if (!QFile::rename(partial, target))
        throw StationError(QStringLiteral("Файл %1 не переименован в %2: проверьте права в папке резервной копии.")
                               .arg(partial, target));
}

// Tells whether a day folder may be deleted: it must be a real folder and hold the mark as a real
// file.
bool writtenByBackup(const QString &day)
{
    // Never through a link: one named like a day may point at the station's
    // own folder.
    const QFileInfo folder(day);
    const QFileInfo mark(QDir(day).filePath(DayMark));
    return folder.isDir() && !folder.isSymLink() && mark.isFile() && !mark.isSymLink();
}

void removeOldDays(const StationBackup &backup)
{
    // Today counts as one of the kept days: with keepDays 14 on 20 January the oldest kept day is
    // 7 January.
    const QDate oldestKept = backup.today.addDays(1 - backup.keepDays);
    const QDir folder(backup.backupFolder);
    const QStringList days = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &day : days) {
        const QDate date = QDate::fromString(day, DayFormat);
        // Names that are not dates are passed over, and the mark is looked for only in folders old
        // enough to go.
        if (!date.isValid() || date >= oldestKept || !writtenByBackup(folder.filePath(day)))
            continue;
        if (!QDir(folder.filePath(day)).removeRecursively())
            throw StationError(QStringLiteral("Старая резервная копия %1 не удаляется: проверьте права на неё.")
                                   .arg(folder.filePath(day)));
    }
}

} // namespace

QString takeStationBackup(const StationBackup &backup)
{
    QString day = QDir(backup.backupFolder).absoluteFilePath(backup.today.toString(DayFormat));
    // Checked before makeFolder, because mkpath is content with a link that leads to an existing
    // folder.
    if (QFileInfo(day).isSymLink())
        throw StationError(QStringLiteral("Папка резервной копии %1 — ссылка, а не папка: копия не пишется туда, куда "
                                          "она ведёт. Удалите ссылку и повторите.")
                               .arg(day));
    makeFolder(day);
    // Korvel.INI carries the database password.
    QFile::setPermissions(day, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Written before the long database step, so that a folder left by a failed run can still be
    // cleaned up once it is old.
    QFile mark(QDir(day).filePath(DayMark));
    // write() may only fill a buffer; flush() brings out a full disk here, before gbak starts.
    if (!mark.open(QIODevice::WriteOnly) || mark.write("Varmet --backup\n") < 0 || !mark.flush())
        throw StationError(QStringLiteral("Файл %1 не пишется: проверьте место и права в папке резервной копии. %2")
                               .arg(mark.fileName(), mark.errorString()));
    mark.close();
    backUpDatabase(backup.startDir, QDir(day).filePath(QStringLiteral("KV.fbk")));
    const QString ini = stationIniPath(backup.startDir);
    // A station without an INI file or a Reports folder is still backed up; both are copied only
    // when present.
    if (QFile::exists(ini))
        copyFile(ini, QDir(day).filePath(QStringLiteral("Korvel.INI")));
    const QString reports = QDir(backup.startDir).filePath(QStringLiteral("Reports"));
    if (QFileInfo(reports).isDir())
        copyFolder(reports, QDir(day).filePath(QStringLiteral("Reports")));
    removeOldDays(backup);
    return day;
}
