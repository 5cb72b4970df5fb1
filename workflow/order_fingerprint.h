#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>

// What tells two job files with an order of the same name apart: a digest of
// the order's name, its sheet description and its positions as stored (axis,
// the six numbers and the position number of each). A remake or the next
// day's file with other lengths differs; the same file imported again does
// not. The rows are those of the order's positions query (AXIS in column 1,
// K0 to K5 in columns 2 to 7, NUM in column 8).
QString orderFingerprint(const QString &name, const QString &comment, const QList<QSqlRecord> &positionRows);
