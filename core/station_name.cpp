#include "core/station_name.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Whether the character (one code point, maybe a surrogate pair) comes back
// from windows-1251 as it went in.
bool inWindows1251(QStringView character)
{
    QStringEncoder encoder("windows-1251");
    QStringDecoder decoder("windows-1251");
    const QByteArray bytes = encoder.encode(character);
    return !encoder.hasError() && QString(decoder.decode(bytes)) == character;
}

} // namespace

QString storableStationName(const QString &name)
{
    QString storable;
    for (qsizetype at = 0; at < name.size() && storable.size() < StationNameLimit;) {
        const qsizetype length = name.at(at).isHighSurrogate() && at + 1 < name.size() ? 2 : 1;
        const QStringView character = QStringView(name).mid(at, length);
        if (inWindows1251(character))
            storable += character;
        else
            storable += u'?';
        at += length;
    }
    return storable;
}
