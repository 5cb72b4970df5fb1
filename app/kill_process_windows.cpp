#include "kill_process.h"

#include <windows.h>
#include <tlhelp32.h>

#include <QFileInfo>

QString stationImageName()
{
    return QStringLiteral("Varmet.exe");
}

bool KillProcessByName(const QString &imageName)
{
    bool result = false;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        const QString image = QString::fromWCharArray(entry.szExeFile);
        if (!imageNameMatches(image, imageName))
            continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
        result = TerminateProcess(process, 0) != 0;
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return result;
}
