/*
 * Stores cut entries as lines of a text file and reads them back. journalLine() and readLine() are
 * a pair: one joins the fields with tabs, the other splits and converts them, and both depend on
 * the same field order. append() adds one line, rewrite() replaces them all, and read() returns
 * the entries that convert and clears whole when something did not. Both writers return false on
 * failure and leave the reason in problem().
 */
#include "database/cut_journal.h"

#include "core/number_format.h"
#include "core/station_error.h"
#include "core/whole_file.h"
#include "database/file_flush.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// Must match the number of fields journalLine() joins; a line with fewer or more is rejected.
constexpr int FieldCount = 9;

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The backslash itself is doubled; otherwise a name holding a backslash and a t would come
        // back with a tab.
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// False for an escape that escaped() never writes.
bool unescaped(const QString &text, QString &out)
{
    out.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\\') {
            out += text.at(i);
            continue;
        }
        // A backslash at the very end has lost its second character.
        if (++i == text.size())
            return false;
        const QChar c = text.at(i);
        if (c == u'\\')
            out += u'\\';
        else if (c == u't')
            out += u'\t';
        else if (c == u'n')
            out += u'\n';
        else if (c == u'r')
            out += u'\r';
        else
            return false;
    }
    return true;
}

QByteArray journalLine(const CutEntry &entry)
{
    const QStringList fields = {entry.time.toString(Qt::ISODateWithMs),
                                escaped(entry.station),
                                escaped(entry.orderName),
                                QString::number(entry.positionNum),
                                NumberFormat::general(entry.targetMm),
                                QString::number(entry.axisTenths),
                                outcomeText(entry.outcome),
                                QString::number(entry.orderPositions),
                                escaped(entry.orderFingerprint)};
    return fields.join(u'\t').toUtf8() + '\n';
}

bool readLine(const QString &line, CutEntry &entry)
{
    // Splitting comes before unescaping: a tab inside a name is still two characters here and
    // cannot add a field.
    const QStringList fields = line.split(u'\t');
    if (fields.size() != FieldCount)
        return false;
    entry.time = QDateTime::fromString(fields.at(0), Qt::ISODateWithMs);
    if (!entry.time.isValid() || !unescaped(fields.at(1), entry.station) || !unescaped(fields.at(2), entry.orderName) ||
        !readOutcome(fields.at(6), entry.outcome) || !unescaped(fields.at(8), entry.orderFingerprint))
        return false;
    try {
        entry.positionNum = NumberFormat::parseInt(fields.at(3));
        entry.targetMm = double(NumberFormat::parseReal(fields.at(4)));
        entry.axisTenths = NumberFormat::parseInt(fields.at(5));
        entry.orderPositions = NumberFormat::parseInt(fields.at(7));
    } catch (const StationError &) {
        return false; // a line torn inside a number
    }
    return true;
}

} // namespace

CutJournal::CutJournal(const QString &path) : m_path(path) {}

CutJournal::Contents CutJournal::read() const
{
    Contents contents;
    QFile file(m_path);
    // No file means that no entry is waiting, which is neither a problem nor a torn line.
    if (!file.exists())
        return contents;
    if (!file.open(QIODevice::ReadOnly)) {
        contents.problem = QDir::toNativeSeparators(m_path) + QStringLiteral(": ") + file.errorString();
        return contents;
    }
    // A line counts once its line break is written: what follows the last
    // one was torn off by a station killed while writing it.
    QList<QByteArray> lines = file.readAll().split('\n');
    // The split yields at least one part, so takeLast() has something to take even from an empty
    // file. Text that ends in a line break leaves an empty last part; otherwise the part after the
    // last break is dropped here and not parsed.
    if (!lines.takeLast().isEmpty())
        contents.whole = false;
    for (const QByteArray &line : std::as_const(lines)) {
        CutEntry entry;
        if (readLine(QString::fromUtf8(line), entry))
            contents.entries.append(entry);
        else
            contents.whole = false;
    }
    return contents;
}

bool CutJournal::append(const CutEntry &entry)
{
    makeFolder();
    QFile file(m_path);
    // Unbuffered, so that a full disk shows in the write itself and not at some later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return fail(file.errorString());
    const qint64 sizeBefore = file.size();
    // The reason is empty only when both the write and the flush succeeded. It is taken before
    // resize() below, which could replace the file's error text.
    const QString reason = writeAll(file, journalLine(entry)) ? flushToDisk(file) : file.errorString();
    if (reason.isEmpty())
        return true;
    file.resize(sizeBefore);
    return fail(reason);
}

bool CutJournal::rewrite(const QList<CutEntry> &entries)
{
    if (entries.isEmpty()) {
        // Emptying needs no room on the disk; what the old file still holds
        // after a power cut is in the database and is not written twice.
        QFile file(m_path);
        // A missing file is as good as an emptied one.
        if (!file.exists() || file.resize(0))
            return true;
        return fail(file.errorString());
    }
    makeFolder();
    QByteArray lines;
    for (const CutEntry &entry : entries)
        lines += journalLine(entry);
    // The save file flushes to disk before it takes the old file's place.
    try {
        writeWholeFile(m_path, lines, QString());
    } catch (const StationError &error) {
        return fail(error.message());
    }
    return true;
}

bool CutJournal::fail(const QString &reason)
{
    // The text stays until the next failure replaces it, so it says something only after a false
    // return.
    m_problem = QDir::toNativeSeparators(m_path) + QStringLiteral(": ") + reason;
    return false;
}

void CutJournal::makeFolder() const
{
    // mkpath() makes missing parents too and succeeds when the folder is already there. Its result
    // is not looked at: without the folder, writing the file fails and gives the reason.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
}
