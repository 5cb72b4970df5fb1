#include "process_figures.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

QList<QByteArray> procFields(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().simplified().split(' ');
}

} // namespace

qint64 residentBytes()
{
    // statm: size resident shared ... in pages.
    const QList<QByteArray> fields = procFields("/proc/self/statm");
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

double processorSeconds()
{
    // stat: the command name may hold blanks, so count from the ")" after it;
    // utime and stime are fields 14 and 15, in clock ticks.
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(fields.at(11).toLongLong() + fields.at(12).toLongLong());
    return ticks / double(sysconf(_SC_CLK_TCK));
}
