#pragma once

#include "core/piece_code.h"
#include "database/broken_pieces.h"
#include "database/cut_record.h"

#include <QString>
#include <QStringList>

#include <optional>

class OrderSession;

// What the station knows of a scanned piece: the loaded job's position when
// the piece is of it, its last cut in the cut record and its booking in the
// record of broken pieces.
struct PieceFacts
{
    ParsedPieceCode code;
    int jobIndex = -1; // the position's index in the loaded order; -1 when the piece is not of it
    QString orderName;
    std::optional<long double> lengthMm;
    // The piece's whole identity, when the job or a record names its station
    // and order: what breakage is booked under.
    std::optional<PieceIdentity> identity;

    // The records, read off the user-interface thread.
    bool recordsRead = false;
    QString recordsFailure; // why they could not be read; empty when they were
    std::optional<CutEntry> cut;
    std::optional<BrokenPiece> broken;
};

// The facts the loaded order gives: the position the code names, when the
// code is of this station's order as loaded now.
PieceFacts pieceFactsInJob(const ParsedPieceCode &code, const QString &station, const OrderSession &session);

// The facts completed with what the records hold of the piece.
void addRecordFacts(PieceFacts &facts, const std::optional<CutEntry> &cut, const std::optional<BrokenPiece> &broken);

// The last cut of the piece among the cuts of its position, if any.
std::optional<CutEntry> cutOfPiece(const ParsedPieceCode &code, const QList<CutEntry> &cutsOfPosition);

// The lines the piece's view shows, in Russian.
QStringList pieceFactLines(const PieceFacts &facts);
