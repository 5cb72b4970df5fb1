#pragma once

#include <QString>

// A Windows INI file read the way Windows reads it: section and key names
// without regard to case, values trimmed, ";" comment lines, the first
// occurrence winning. The file may be UTF-8 (with or without BOM) or in the
// Windows Cyrillic code page.
class IniFile
{
public:
    // Reads the file; a missing or unreadable file reads as empty.
    static IniFile load(const QString &path);
    static IniFile fromBytes(const QByteArray &bytes);

    // The value, or fallback when the section or key is missing.
    QString value(const QString &section, const QString &key, const QString &fallback) const;

private:
    QString m_text;
};

// The station's INI file in a start directory, found without regard to the
// case of its name as on the station's original file system.
QString stationIniPath(const QString &startDir);

// One value of Korvel.INI in section/key; when the file, the section or the
// key is missing: "Ошибка в названии параметров : " + section + " = " + key.
// Opens the file anew on every call.
QString readIniParam(const QString &startDir, const QString &section, const QString &key);

// An optional installation value of section MAIN: fallback when absent.
QString readOptionalIniValue(const QString &startDir, const QString &key, const QString &fallback);
