#pragma once

#include <QString>

// The most characters a station name takes in the cut record and in the
// office page's station row.
constexpr qsizetype StationNameLimit = 255;

// The station name as the database can store it: each character outside
// windows-1251 (the database's character set) replaced by "?", then cut to
// StationNameLimit characters. A name that fits is returned unchanged.
QString storableStationName(const QString &name);
