/*
 * Turns the start folder path into installation values: each getter passes m_path to an INI reader
 * and returns the text as read or converted, with no state kept between calls. stationLogin()
 * builds on databaseLogin() and stationName(), so the name in the database session matches the one
 * shown elsewhere. The two journal paths come from the event log's folder rather than from the INI
 * file.
 */
#include "core/start_folder.h"

#include "core/event_log.h"
#include "core/ini_file.h"
#include "core/number_format.h"
#include "core/station_name.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSysInfo>

namespace {

const QString MainSection = QStringLiteral("MAIN");

} // namespace

QString StartFolder::stationName() const
{
    return storableStationName(readIniParam(m_path, MainSection, QStringLiteral("arm")));
}

QString StartFolder::stationNameNotice() const
{
    // Compared with the raw text rather than with stationName(), which has already been made
    // storable and would hide the difference.
    const QString written = readIniParam(m_path, MainSection, QStringLiteral("arm"));
    const QString storable = storableStationName(written);
    if (storable == written)
        return {};
    return QStringLiteral("Имя станции (arm в разделе [MAIN] файла Korvel.INI) длиннее %1 знаков или содержит знаки "
                          "вне кодировки Windows-1251, и база данных не может его хранить. Учёт резов и страница "
                          "офиса ведутся под именем «%2». Исправьте имя в Korvel.INI.")
        .arg(StationNameLimit)
        .arg(storable);
}

int StartFolder::offset() const
{
    // Text that is no integer makes parseInt throw, so a caller gets either a number or a
    // StationError.
    return NumberFormat::parseInt(readIniParam(m_path, MainSection, QStringLiteral("smeschenie")));
}

QString StartFolder::jobFolder() const
{
    return readIniParam(m_path, MainSection, QStringLiteral("patch"));
}

QString StartFolder::printer() const
{
    return readOptionalIniValue(m_path, QStringLiteral("printer"), QString());
}

QString StartFolder::pageAddress() const
{
    return readOptionalIniValue(m_path, QStringLiteral("page_address"), QString());
}

QString StartFolder::traceLogPath(const QString &defaultPath) const
{
    return readOptionalIniValue(m_path, QStringLiteral("tracelog"), defaultPath);
}

DatabaseLocation StartFolder::database() const
{
    return stationDatabaseLocation(m_path);
}

DatabaseLogin StartFolder::databaseLogin() const
{
    return stationDatabaseLogin(m_path);
}

DatabaseLogin StartFolder::stationLogin() const
{
    DatabaseLogin login = databaseLogin();
    login.station = stationName();
    // A database context value holds 255 characters: the computer's name as
    // it is, the folder as a digest.
    const QByteArray folder =
        QCryptographicHash::hash(QDir(m_path).absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    // At most 200 + 1 + 16 = 217 characters, so the folder digest at the end survives the 255
    // limit. Two stations on one computer are told apart by that digest alone, as the host part is
    // equal.
    login.stationInstance =
        storableStationName(QSysInfo::machineHostName()).left(200) + u' ' + QString::fromLatin1(folder);
    return login;
}

QString StartFolder::cutJournalPath() const
{
    return QDir(EventLog::folderIn(m_path)).filePath(QStringLiteral("cut-journal.txt"));
}

QString StartFolder::brokenJournalPath() const
{
    return QDir(EventLog::folderIn(m_path)).filePath(QStringLiteral("broken-journal.txt"));
}

bool StartFolder::webLinks() const
{
    // A missing key reads as empty text and so means on; " 0 " is trimmed and means off, while
    // "no" still means on.
    return readOptionalIniValue(m_path, QStringLiteral("web_links"), QString()).trimmed() != u'0';
}

QStringList StartFolder::breakageReasons() const
{
    QStringList reasons;
    for (const QString &reason : readOptionalIniValue(m_path, QStringLiteral("break_reasons"), QString()).split(u';')) {
        // Blank parts and repeats are dropped, the first occurrence keeping its place: "A; B;;A"
        // gives A, B. The comparison is case-sensitive, so "a" and "A" both stay.
        if (const QString trimmed = reason.trimmed(); !trimmed.isEmpty() && !reasons.contains(trimmed))
            reasons << trimmed;
    }
    if (reasons.isEmpty())
        reasons = {QStringLiteral("Скол кромки"), QStringLiteral("Трещина"), QStringLiteral("Царапина"),
                   QStringLiteral("Не тот размер"), QStringLiteral("Другое")};
    return reasons;
}
