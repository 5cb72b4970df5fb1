/*
 * Ends the running stations on Windows. killProcessByName walks a snapshot of the processes,
 * narrows it by image name, then opens each match to read its user and arguments through userOf
 * and argumentsOf. isStationProcess decides from these whether the process is terminated.
 */
#include "app/kill_process.h"

#include <shellapi.h>
#include <tlhelp32.h>
#include <windows.h>
#include <winternl.h>

#include <QByteArray>

#include <string>

namespace {

// The security identifier of the user a process runs as; empty when it
// cannot be read.
QByteArray userOf(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    // This call has no buffer and serves only to learn the size needed; the second one fills the
    // buffer.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(qsizetype(size), '\0');
    QByteArray sid;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const auto *user = reinterpret_cast<const TOKEN_USER *>(buffer.constData());
        // The identifier lies inside buffer, so its bytes are copied out to outlive it and to be
        // compared with ==.
        sid = QByteArray(static_cast<const char *>(user->User.Sid), qsizetype(GetLengthSid(user->User.Sid)));
    }
    CloseHandle(token);
    return sid;
}

// The arguments a process was started with, without the program name, from
// its command line as the system keeps it (Windows 8.1 and later).
QStringList argumentsOf(HANDLE process)
{
    using QueryInformation = LONG(WINAPI *)(HANDLE, ULONG, PVOID, ULONG, PULONG);
    // Looked up at run time and kept for later calls; when it is not found, the argument list
    // stays empty.
    static const auto query = reinterpret_cast<QueryInformation>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    constexpr ULONG commandLineInformation = 60;
    ULONG size = 0;
    if (!query)
        return {};
    query(process, commandLineInformation, nullptr, 0, &size);
    if (size == 0)
        return {};
    QByteArray buffer(qsizetype(size), '\0');
    if (query(process, commandLineInformation, buffer.data(), size, &size) < 0)
        return {};
    const auto *line = reinterpret_cast<const UNICODE_STRING *>(buffer.constData());
    // Length counts bytes, not characters: 20 bytes make 10 wchar_t. The copy also gives
    // CommandLineToArgvW the terminating null that a UNICODE_STRING need not have.
    const std::wstring text(line->Buffer, line->Length / sizeof(wchar_t));
    int count = 0;
    LPWSTR *parts = CommandLineToArgvW(text.c_str(), &count);
    QStringList arguments;
    for (int i = 1; parts && i < count; ++i)
        arguments << QString::fromWCharArray(parts[i]);
    // The array and its strings are one block, so a single LocalFree releases both; it accepts
    // null as well.
    LocalFree(parts);
    return arguments;
}

} // namespace

QString stationImageName()
{
    return QStringLiteral("Varmet.exe");
}

bool killProcessByName(const QString &imageName)
{
    bool result = false;
    const QByteArray ownUser = userOf(GetCurrentProcess());
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        RunningProcess process;
        process.image = QString::fromWCharArray(entry.szExeFile);
        if (!imageNameMatches(process.image, imageName))
            continue;
        HANDLE handle = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!handle)
            continue;
        // Two users that cannot be read are both empty and would compare equal, so an empty
        // ownUser matches no process.
        process.sameUser = !ownUser.isEmpty() && userOf(handle) == ownUser;
        process.arguments = argumentsOf(handle);
        if (isStationProcess(process, imageName))
            result = TerminateProcess(handle, 0) != 0;
        CloseHandle(handle);
    }
    CloseHandle(snapshot);
    return result;
}
