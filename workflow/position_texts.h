#pragma once

#include <QString>

#include <optional>

// The texts of the order and position lists, the picture names and the sheet
// line, as the operators know them.

// An order entry: the name, 25 spaces and the id.
QString orderEntryText(int orderId, const QString &name);
// The first part of the picture names: the first six characters of the
// order's entry with surrounding blanks removed.
QString orderTag(int orderId, const QString &name);

// A position entry: the number with a leading zero below 10, a space and
// the target in the station's general number format (nothing after the
// space for a position without a target).
QString positionEntryText(int num, std::optional<long double> targetMm);

// What a position's entry adds when one of its pieces was found broken: the
// reason after "Бой: ".
QString brokenMarkText(const QString &reason);

// The number in a picture file name: two digits up to 99 (07), the plain
// number from 100 on.
QString pictureNumber(int num);
// The picture of a position: the job file's folder, the order tag, "_",
// the picture number and ".png", found whatever the case of the name.
QString picturePath(const QString &jobFilePath, const QString &orderTag, int num);

// The sheet line under the picture: "Лист: " + field 1 + "X" + field 2 +
// separator + field 4 of the order comment (";"-separated, blanks around the
// fields removed). Throws StationError when the comment has no field 4.
QString sheetText(const QString &orderComment, const QString &separator);
