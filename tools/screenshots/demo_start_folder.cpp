/*
 * Prepares a start folder in three steps that run in order: a child process initialises it, the
 * sample job's text and picture files are copied in, and a printer line is appended to Korvel.INI.
 * A step that fails throws StationError, and the steps after it do not run.
 */
#include "demo_start_folder.h"

#include "core/station_error.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>

namespace {

void runInitCommand(const QString &varmetProgram, const QString &dir, const QString &comPort)
{
    QProcess init;
    init.start(varmetProgram, {QStringLiteral("--init-db"), dir, QStringLiteral("--comport"), comPort,
                               QStringLiteral("--job-folder"), QDir(dir).filePath(QStringLiteral("jobs"))});
    // waitForFinished is false both on a timeout and when the program could not be started. The
    // exit code means something only after a normal exit, so the exit status is tested before it.
    if (!init.waitForFinished(60000) || init.exitStatus() != QProcess::NormalExit || init.exitCode() != 0)
        throw StationError(QStringLiteral("Varmet --init-db failed: ") +
                           QString::fromLocal8Bit(init.readAllStandardError()) + init.errorString());
}

void copySampleJob(const QString &sampleJobDir, const QString &jobDir)
{
    const QDir source(sampleJobDir);
    const QStringList files = source.entryList({QStringLiteral("*.txt"), QStringLiteral("*.png")}, QDir::Files);
    if (files.isEmpty())
        throw StationError(QStringLiteral("No sample job in ") + sampleJobDir);
    QDir().mkpath(jobDir);
    for (const QString &name : files) {
        // QFile::copy does not replace an existing file, so a job folder that already holds one of
        // these names makes this fail.
        if (!QFile::copy(source.filePath(name), QDir(jobDir).filePath(name)))
            throw StationError(QStringLiteral("Cannot copy ") + source.filePath(name));
    }
}

// Korvel.INI comes in the Windows Cyrillic code page with CR LF line ends.
void printStickersIntoFolder(const QString &dir)
{
    QFile ini(QDir(dir).filePath(QStringLiteral("Korvel.INI")));
    QStringEncoder cp1251("windows-1251");
    const QByteArray line = cp1251.encode(QStringLiteral("printer=") + QDir(dir).filePath(QStringLiteral("stickers")) +
                                          QStringLiteral("\r\n"));
    // Append keeps the settings already in the file, and without the Text flag the CR LF is
    // written as it stands on every platform.
    if (!ini.open(QIODevice::Append) || ini.write(line) != line.size())
        throw StationError(ini.fileName() + QStringLiteral(": ") + ini.errorString());
}

} // namespace

QString demoJobPath()
{
    // A folder per job, named by the optimiser: the station's title shows it.
    return QStringLiteral("jobs/Окна-Север 17.01");
}

void makeDemoStartFolder(const QString &varmetProgram, const QString &dir, const QString &comPort,
                         const QString &sampleJobDir)
{
    runInitCommand(varmetProgram, dir, comPort);
    copySampleJob(sampleJobDir, QDir(dir).filePath(demoJobPath()));
    printStickersIntoFolder(dir);
}
