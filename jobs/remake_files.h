#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

class StartFolder;
class StationDatabase;

// The job files that send a station's broken pieces back to the optimiser:
// one per order and day, holding the order's first line and then each
// piece's own lines, oldest piece first, so a piece keeps its position when
// later breakages of the day are added and the file is written again.
struct RemakeFile
{
    QString orderName;
    QString fileName; // orderName + ".txt": the import gives back orderName
    QByteArray bytes; // the Windows Cyrillic code page, lines ending in CR LF

    struct Piece
    {
        QString pieceCode;
        int position = 0; // its position number in this file
    };
    QList<Piece> pieces;
};

// The folder remakes go to: "remakes" of section MAIN in Korvel.INI, a path
// of its own or one relative to the start folder; Remakes in the start
// folder when unset.
QString remakeFolder(const StartFolder &startFolder);

// The remake's order name before any other remake took it: the original's
// name, "-R" and the day the pieces were marked (240117-R270104). A
// character that a file name, the first "." rule of the import or the
// optimiser's quoted statements would not carry becomes "_". It is longer
// than the original's name and begins like it, so the two never meet; a
// second remake of one day under that name (the same order name from two
// job files, or from two stations of a plant) gets "-2", then "-3" ...
QString remakeOrderName(const QString &orderName, const QDate &day);

// The files for every piece that station marked and whose remake waits,
// each with all pieces of its order and day (those written before
// included) under the name they got before. Every file is read back as the
// import reads it before it is handed out; one it could not read throws
// StationError, as do the database's failures.
QList<RemakeFile> awaitedRemakeFiles(StationDatabase &database, const QString &station);
