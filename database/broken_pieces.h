#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class StationDatabase;

// A piece found broken, booked beside its cut and never instead of it: the
// cut record keeps the cut, this record what became of the piece. One row
// per piece: a piece is broken once (its remake is another piece, with a
// code of its own). The record is the plant's, not a station's: a piece cut
// at one station may be found broken at another, which books it under its
// own name as the one that marked it.
struct BrokenPiece
{
    QDateTime markedAt;
    QString markedBy;  // the station where it was marked broken
    QString pieceCode; // the compact code (pieceCode()), unique
    QString station;   // the station that cut it
    QString orderName;
    QString orderSource; // the order's content digest; empty when unknown
    int positionNum = 0;
    int copy = 1; // which of the position's label rows, from 1
    double targetMm = 0;
    double widthMm = 0; // 0 when the job did not say
    QString reason;
    // What a remake needs of the job file, as the job tables held it when
    // the piece was marked: the order's first line, and the piece's own lines
    // (its position line and its label row). Empty when the piece's job was
    // no longer loaded: such a piece is booked but cannot be remade.
    QString orderLine;
    QStringList pieceLines;
    // Where its remake went: the remake's order name and its position there;
    // empty and 0 until the remake file is written.
    QString remakeOrder;
    int remakePosition = 0;

    bool operator==(const BrokenPiece &) const = default;
};

// The statements that make the record in a new database.
QStringList brokenPiecesSchema();

// Makes the record in a database from before it, with the roles' rights on
// it when the database has its roles already. Throws StationError when it
// is missing and cannot be made.
void ensureBrokenPiecesTable(StationDatabase &database);

// Books the piece in a short transaction of its own; false, booking
// nothing, when its code is booked already.
bool writeBrokenPiece(StationDatabase &database, const BrokenPiece &piece);

// The booked piece of that compact code, if any.
std::optional<BrokenPiece> brokenPieceOf(StationDatabase &database, const QString &pieceCode);

// The pieces marked broken from from (inclusive) to to (exclusive), oldest
// first; none from a database without the record.
QList<BrokenPiece> readBrokenPieces(StationDatabase &database, const QDateTime &from, const QDateTime &to);

// The booked pieces of one order as a station cut it (its name, and its
// source when known), by position and copy.
QList<BrokenPiece> brokenPiecesOfOrder(StationDatabase &database, const QString &station, const QString &orderName,
                                       const QString &orderSource);

// The pieces one station marked whose remake is not written yet and can be
// (their lines were kept), oldest first.
QList<BrokenPiece> brokenPiecesAwaitingRemake(StationDatabase &database, const QString &markedBy);

// Notes where a piece's remake went.
void setRemake(StationDatabase &database, const QString &pieceCode, const QString &remakeOrder, int remakePosition);

// The piece the remake of that order and position was made for, if any.
std::optional<BrokenPiece> brokenPieceRemadeAs(StationDatabase &database, const QString &remakeOrder,
                                               int remakePosition);
