#pragma once

#include "database/cut_record.h"

#include <QList>
#include <QString>

// The cut record's journal on disk: the entries booked but not yet known to
// be in the database. One line per entry in UTF-8, fields separated by tabs:
// the time in ISO 8601 with milliseconds, station, order name, position
// number, target, axis, outcome, the order's position count and fingerprint.
// Backslashes, tabs and line breaks inside texts are escaped, so that no name
// can break a line.
class CutJournal
{
public:
    explicit CutJournal(const QString &path);

    struct Contents
    {
        QList<CutEntry> entries;
        // False when a line did not read: torn by a station killed while
        // writing it, so that entry was never promised as booked.
        bool whole = true;
        QString problem; // the file exists but cannot be read
    };
    Contents read() const;

    // Adds the entry at the end and flushes it to disk before returning. A
    // failed write (disk full) is cut off again, so that no torn line joins
    // the next one; problem() says why it failed.
    bool append(const CutEntry &entry);

    // Replaces the journal with these entries, flushed to disk before the old
    // file is swapped for the new one; with none it is emptied.
    bool rewrite(const QList<CutEntry> &entries);

    QString path() const { return m_path; }
    QString problem() const { return m_problem; }

private:
    bool fail(const QString &reason);
    void makeFolder() const;

    QString m_path;
    QString m_problem;
};
