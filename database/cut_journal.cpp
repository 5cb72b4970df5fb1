#include "database/cut_journal.h"

#include "core/number_format.h"
#include "core/station_error.h"
#include "core/whole_file.h"
#include "database/file_flush.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <mutex>

namespace {

// Must match the number of fields journalLine() joins; a line with fewer or more is rejected.
constexpr int FieldCount = 9;

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\0')
            out += QStringLiteral("\\0");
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
        else if (c == u'0')
            out += u'\0';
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

bool readFields(const QString &line, CutEntry &entry)
{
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
        return false;
    }
    return true;
}

// A line reads back whole when the entry it gives is written as exactly that
// line again: a NUL, a byte that is no UTF-8, a field cut short or run into
// the next all fail, where a line that merely splits into the right number
// of fields might not.
bool readLine(const QByteArray &line, CutEntry &entry)
{
    return readFields(QString::fromUtf8(line), entry) && journalLine(entry) == line + '\n';
}

QString problemOf(const QString &path, const QString &reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
}

} // namespace

CutJournal::CutJournal(const QString &path) : m_path(path) {}

CutJournal::Contents CutJournal::read() const
{
    Contents contents;
    QFile file(m_path);
    if (!file.exists())
        return contents;
    if (!file.open(QIODevice::ReadOnly)) {
        contents.problem = problemOf(m_path, file.errorString());
        return contents;
    }
    // A line counts once its line break is written: what follows the last
    // one was torn off by a station killed while writing it.
    QList<QByteArray> lines = file.readAll().split('\n');
    if (const QByteArray torn = lines.takeLast(); !torn.isEmpty())
        lines.append(torn);
    for (const QByteArray &line : std::as_const(lines)) {
        CutEntry entry;
        if (readLine(line, entry))
            contents.entries.append(entry);
        else
            contents.damaged.append(line);
    }
    return contents;
}

bool CutJournal::append(const CutEntry &entry, quint64 number)
{
    const std::unique_lock locked(m_changing, std::try_to_lock);
    if (!locked.owns_lock())
        return false;
    makeFolder();
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const qint64 sizeBefore = file.size();
    if (!writeAll(file, journalLine(entry))) {
        // Cut off again, so that no torn line joins the next one.
        file.resize(sizeBefore);
        return false;
    }
    m_lastAppended = number;
    return true;
}

QString CutJournal::flush()
{
    QFile file(m_path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return problemOf(m_path, file.errorString());
    const QString reason = flushToDisk(file);
    return reason.isEmpty() ? QString() : problemOf(m_path, reason);
}

QString CutJournal::rewrite(const QList<CutEntry> &entries)
{
    makeFolder();
    QByteArray lines;
    for (const CutEntry &entry : entries)
        lines += journalLine(entry);
    const QMutexLocker locked(&m_changing);
    // The save file flushes to disk before it takes the old file's place.
    try {
        writeWholeFile(m_path, lines, QString());
    } catch (const StationError &error) {
        return problemOf(m_path, error.message());
    }
    return {};
}

QString CutJournal::empty(quint64 upTo)
{
    const QMutexLocker locked(&m_changing);
    if (m_lastAppended > upTo)
        return {};
    // Emptying needs no room on the disk; what the old file still holds
    // after a power cut is in the database and is not written twice.
    QFile file(m_path);
    if (!file.exists() || file.resize(0))
        return {};
    return problemOf(m_path, file.errorString());
}

QString CutJournal::setAside(const QList<QByteArray> &lines) const
{
    makeFolder();
    QFile file(damagedPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return problemOf(damagedPath(), file.errorString());
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + '\n';
    const qint64 sizeBefore = file.size();
    QString reason = writeAll(file, bytes) ? flushToDisk(file) : file.errorString();
    if (reason.isEmpty())
        return {};
    file.resize(sizeBefore);
    return problemOf(damagedPath(), reason);
}

void CutJournal::makeFolder() const
{
    // mkpath() makes missing parents too and succeeds when the folder is already there. Its result
    // is not looked at: without the folder, writing the file fails and gives the reason.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
}
