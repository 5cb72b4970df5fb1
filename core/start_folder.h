#pragma once

#include "core/database_location.h"

#include <QString>
#include <QStringList>

#include <utility>

// The station's start folder (the current directory it was started in) and
// the installation values of its Korvel.INI. Every value is read from the
// file when it is asked for, as the station always read them: an installer's
// edit of the job folder counts at the next job dialog.
class StartFolder
{
public:
    explicit StartFolder(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }

    // "arm": the station's name, in front of the window caption, in the cut
    // record and on the office page, as the database can store it.
    QString stationName() const;
    // What the operator is told when "arm" cannot be stored as written; empty
    // when it can.
    QString stationNameNotice() const;
    // "smeschenie" as an integer; throws StationError when it is none.
    int offset() const;
    // "patch": the folder the job dialog opens in.
    QString jobFolder() const;
    // "printer": a printer name, a folder for PDF files, or empty for the default printer.
    QString printer() const;
    // "page_address": where the office page answers ("http://station-1:8080"),
    // the start of the address a sticker's QR code carries; empty when unset.
    QString pageAddress() const;
    // "tracelog": where the trace memo is saved, or defaultPath.
    QString traceLogPath(const QString &defaultPath) const;
    // "database", "user" and "password": where the database is and who opens it.
    DatabaseLocation database() const;
    DatabaseLogin databaseLogin() const;
    // The login of the station's own connections: databaseLogin() naming
    // this station and where it runs.
    DatabaseLogin stationLogin() const;
    // The journal of cuts not yet in the database, beside the event log.
    QString cutJournalPath() const;
    // The journal of pieces marked broken and not yet in the database, beside it.
    QString brokenJournalPath() const;
    // "break_reasons": the reasons a piece can be marked broken for, separated
    // by ";", in the order the operator sees them; the shop's usual ones when
    // the key is missing or names none.
    QStringList breakageReasons() const;
    // "web_links": whether the logo and the web address open the maker's
    // pages in a browser; on unless it is "0".
    bool webLinks() const;

private:
    QString m_path;
};
