#pragma once

#include "database/cut_record.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

// The cut record's journal on disk: the entries booked but not yet known to
// be in the database. One line per entry in UTF-8, fields separated by tabs:
// the time in ISO 8601 with milliseconds, station, order name, position
// number, target, axis, outcome, the order's position count and fingerprint.
// Backslashes, tabs, line breaks and NUL characters inside texts are escaped,
// so that no name can break a line and no line of the station's holds a NUL.
//
// Two threads share it: the user-interface thread appends, without waiting
// for the disk's flush or for the other thread; the journal's own thread
// flushes, rewrites, empties and reads it.
class CutJournal
{
public:
    explicit CutJournal(const QString &path);

    struct Contents
    {
        QList<CutEntry> entries;
        // The lines that do not read back whole, as the file holds them:
        // torn by a station killed while writing one, or damaged on the disk
        // (a NUL, a field missing). Nothing is booked from them.
        QList<QByteArray> damaged;
        QString problem; // the file exists but cannot be read
    };
    Contents read() const;

    // Adds the entry's line at the end, in the system's hands when this
    // returns: a killed station keeps it, flush() makes it outlive a power
    // cut too. number is the booking's running number, for empty(). False,
    // with nothing added, when the write fails (disk full) or the journal's
    // thread is changing the file at this moment: the caller then has the
    // journal rewritten with the entry.
    bool append(const CutEntry &entry, quint64 number);

    // The journal's thread. Each returns the problem, empty when it worked.
    // Hands what was appended down to the disk.
    QString flush();
    // Replaces the journal with these entries, flushed to disk before the old
    // file is swapped for the new one.
    QString rewrite(const QList<CutEntry> &entries);
    // Empties the journal, unless an entry numbered above upTo was appended
    // meanwhile (it is not in the database yet).
    QString empty(quint64 upTo);
    // Appends damaged lines to damagedPath(), flushed to disk; the file is
    // only ever added to.
    QString setAside(const QList<QByteArray> &lines) const;

    QString path() const { return m_path; }
    // The journal's name with ".damaged" after it.
    QString damagedPath() const { return m_path + QStringLiteral(".damaged"); }

private:
    void makeFolder() const;

    QString m_path;
    // Held while the file is written or swapped; the user-interface thread
    // only ever tries it.
    QMutex m_changing;
    quint64 m_lastAppended = 0;
};
