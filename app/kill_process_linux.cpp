#include "app/kill_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <unistd.h>

namespace {

// The arguments of a process from /proc: NUL-separated, the program first.
QStringList argumentsOf(const QString &pidText)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pidText));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    const QList<QByteArray> parts = file.readAll().split('\0');
    // The program name first, and an empty part after the last NUL.
    for (qsizetype i = 1; i + 1 < parts.size(); ++i)
        arguments << QString::fromLocal8Bit(parts.at(i));
    return arguments;
}

} // namespace

QString stationImageName()
{
    return QStringLiteral("Varmet");
}

bool killProcessByName(const QString &imageName)
{
    bool result = false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        RunningProcess process;
        process.image = QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget();
        if (process.image.isEmpty() || !imageNameMatches(process.image, imageName))
            continue;
        // The folder of a process belongs to the user it runs as.
        process.sameUser = QFileInfo(QStringLiteral("/proc/") + entry).ownerId() == geteuid();
        process.arguments = argumentsOf(entry);
        if (!isStationProcess(process, imageName))
            continue;
        if (pid == getpid())
            _exit(0);
        result = ::kill(pid, SIGKILL) == 0;
    }
    return result;
}
