#include "kill_process.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <unistd.h>

QString stationImageName()
{
    return QStringLiteral("Varmet");
}

bool KillProcessByName(const QString &imageName)
{
    bool result = false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QString image = QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget();
        if (image.isEmpty())
            continue;
        if (!imageNameMatches(image, imageName))
            continue;
        if (pid == getpid())
            _exit(0);
        result = ::kill(pid, SIGKILL) == 0;
    }
    return result;
}
