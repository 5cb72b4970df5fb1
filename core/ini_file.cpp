/*
 * Looks up single values in INI text. Loading decodes the bytes into one string and builds no
 * index, so each lookup splits the text into lines and scans it from the top. The free functions
 * locate the station's file in a start directory, load it and query it in one go, keeping nothing
 * between calls. A file that cannot be opened ends as empty text, and so in the fallback.
 */
#include "core/ini_file.h"

#include "core/file_lookup.h"
#include "core/text_decoding.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Takes off one pair of matching quotes. The size check keeps a lone quote, which is both first
// and last character, from counting as a pair.
QString unquoted(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IniFile();
    return fromBytes(file.readAll());
}

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    ini.m_text = decodeUtf8OrWindows1251(bytes);
    return ini;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    bool inSection = false;
    const QStringList lines = m_text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // "[MAIN]" has its bracket at 5, so 4 characters are taken from position 1; without a
            // closing bracket, -1 takes the rest of the line.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // Set anew at each header, so a section that occurs twice is searched in both places.
            inSection = name.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        // Only the first "=" splits the line, so a value may contain more of them. Quotes come off
        // after trimming, which keeps blanks inside the quotes.
        if (line.left(equals).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return unquoted(line.mid(equals + 1).trimmed());
    }
    return fallback;
}

QString stationIniPath(const QString &startDir)
{
    return findIgnoringCase(startDir, QStringLiteral("Korvel.INI"));
}

QString readIniParam(const QString &startDir, const QString &section, const QString &key)
{
    const QString fallback = QStringLiteral("Ошибка в названии параметров : ") + section + QStringLiteral(" = ") + key;
    return IniFile::load(stationIniPath(startDir)).value(section, key, fallback);
}

QString readOptionalIniValue(const QString &startDir, const QString &key, const QString &fallback)
{
    return IniFile::load(stationIniPath(startDir)).value(QStringLiteral("MAIN"), key, fallback);
}
