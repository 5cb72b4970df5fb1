#pragma once

#include <QString>

class QListWidgetItem;

// The entries of the order and position lists. Each entry shows the text the
// operators know (order: name, 25 spaces, id; position: two-digit number, a
// space, the target) and carries the values the station reads back as item
// data, so long order names and positions from 100 on still read correctly.

// An order entry: the name, 25 spaces and the id; the id travels with it.
QListWidgetItem *makeOrderItem(int orderId, const QString &name);
// The order id as decimal text; throws StationError when the entry has none.
QString orderIdOf(const QListWidgetItem *item);
// The order's name as stored (the entry shows it before the id).
QString orderNameOf(const QListWidgetItem *item);
// The first part of the picture names: the first six characters of the
// entry with surrounding blanks removed.
QString orderTagOf(const QListWidgetItem *item);

// A position entry for NUM and the target as the database gave it (general
// number format, empty for a missing value).
QListWidgetItem *makePositionItem(int num, const QString &targetText);
// The position number; throws StationError when the entry has none.
int positionNumberOf(const QListWidgetItem *item);
// The target in mm; throws StationError when its text is not a number.
long double positionTargetOf(const QListWidgetItem *item);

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
