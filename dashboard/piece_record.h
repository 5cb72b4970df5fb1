#pragma once

#include "core/piece_code.h"
#include "database/broken_pieces.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class StationDatabase;

// One row of the cut record about a piece's position.
struct PieceCut
{
    QDateTime time;
    QString station;
    QString orderName;
    QString orderSource; // empty when the row has none
    int positionNum = 0;
    double targetMm = 0;
    bool cut = false; // else skipped
};

// What the office page knows of one piece: its identity and size, its label
// row while its job is loaded, its cuts, and what became of it since.
struct PieceRecord
{
    PieceIdentity identity;
    QString orderName;
    double targetMm = 0;
    double widthMm = 0; // 0 when the job does not say
    // Its label row's fields (POLE01 to POLE12) while the job is loaded;
    // jobLoaded is false when another job replaced it.
    bool jobLoaded = false;
    QStringList stickerFields;
    QList<PieceCut> cuts; // oldest first
    std::optional<BrokenPiece> broken;
    QList<PieceCut> remakeCuts; // of the remake sent for it, oldest first
    // For a remake: the broken piece it was made for.
    std::optional<BrokenPiece> remakeOf;
};

// The piece of a code, or none when no cut and no booked breakage of it is
// found. Candidates come through indexes (the breakage record's code, the
// cut record's station or order name), never by a read of the whole record;
// each is compared with code.identifies(). Throws StationError.
std::optional<PieceRecord> findPiece(StationDatabase &database, const ParsedPieceCode &code);
