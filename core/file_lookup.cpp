#include "core/file_lookup.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The entry of dir called name: that exact name first, so of two names that
// differ only in case the one written wins; empty when none matches.
QString matchingEntry(const QDir &dir, const QString &name)
{
    if (QFileInfo::exists(dir.filePath(name)))
        return name;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

} // namespace

QString findIgnoringCase(const QString &folder, const QString &relativePath)
{
    QDir dir(folder);
    QString found;
    for (const QString &part : relativePath.split(u'/', Qt::SkipEmptyParts)) {
        const QString name = matchingEntry(dir, part);
        if (name.isEmpty())
            return QDir(folder).filePath(relativePath);
        found = dir.filePath(name);
        dir.setPath(found);
    }
    return found.isEmpty() ? QDir(folder).filePath(relativePath) : found;
}
