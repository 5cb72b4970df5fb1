#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// One job text file of the cutting optimiser, as the station reads it: line 1
// describes the sheet, every further line is a cutting position and/or labels.
// Parsing is pure: bytes in, order out; nothing here touches the database.

// A cutting position. K1 is the target length in millimetres; the other
// numbers are carried for the optimiser's own use.
struct JobPosition
{
    int lineNumber = 0;
    int num = 0; // 1, 2, 3 ... within its file
    QString axis;
    std::array<double, 6> k{};
    std::array<QString, 6> kText; // as written in the file, for the trace
    QString stickerMark;
};

// One row of STICKERS: POLE01..POLE12. A label belongs to the position
// written last before it; positionIndex is that position's index in the
// file's positions, or -1 when no position of this file precedes it (the
// database then links it to whatever position was inserted before the file).
struct JobLabel
{
    static constexpr int fieldCount = 12;
    int lineNumber = 0;
    int positionIndex = -1;
    std::array<QString, fieldCount> fields;
};

struct JobFile
{
    QString fileName; // without its folder, for messages
    QString orderName;
    // The whole first line; absent only for an empty file.
    std::optional<QString> comment;
    QList<JobPosition> positions;
    // In file order, so the labels of one position keep the order of the file.
    QList<JobLabel> labels;
};

// Whole strings move as bytes when their lists grow.
Q_DECLARE_TYPEINFO(JobPosition, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(JobLabel, Q_RELOCATABLE_TYPE);

// The order name: the file name (no folder) with its first "." and the three
// characters after it removed, so 123456.txt gives 123456 and ab.cd.txt abtxt.
QString orderNameFromFileName(const QString &fileName);

// Parses the bytes of one file (Windows Cyrillic code page). fileName names
// the order and the file in error messages. A line that cannot become a row
// (too few fields, a number that is not a number) throws StationError naming
// the file, the line and what is wrong.
JobFile parseJobFile(const QString &fileName, const QByteArray &bytes);

// Checks the bytes of one file as parseJobFile reads them, failing the same
// way, without keeping its rows: returns how many positions it has.
qsizetype checkJobFile(const QString &fileName, const QByteArray &bytes);

// The message of a line that cannot be stored: the file, the line, what is
// wrong with it and what the operator does about it.
QString jobLineError(const QString &fileName, int lineNumber, const QString &what);
