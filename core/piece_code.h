#pragma once

#include <QString>

#include <optional>

// What tells one cut piece from every other: the station that cut it, the
// content of the job file its order came from (a remake or another day's
// file with other lengths differs, the same file imported again does not),
// its position and which of the position's label rows it is (a position
// with two label rows is two pieces).
struct PieceIdentity
{
    QString station;     // the station name as the cut record stores it
    QString orderSource; // the order's content digest in hex, as ORDER_SOURCE holds it
    int position = 0;    // the position number
    int copy = 1;        // the label row's ordinal within its position, from 1

    bool operator==(const PieceIdentity &) const = default;
};

// The code as a QR code carries it: "V1-SSSSSS-OOOOOOOOOOOO-P-C", upper case
// letters, digits and "-" only, so the code stays in the QR code's compact
// alphanumeric mode. S is a digest of the station name (30 bits), O the
// first 60 bits of the order's digest, both in base 32 (digits and letters
// without I, L, O, U); P the position and C the copy in decimal.
QString pieceCode(const PieceIdentity &piece);

// The office page's piece view of a code: pageAddress (the installer's
// page_address, "http://station-1:8080") followed by "/piece/" and the
// code; the code alone when pageAddress is empty.
QString pieceAddress(const QString &pageAddress, const QString &code);

// A code read back: from the code itself or from an address ending in
// "/piece/" and the code. The station and the order are digests, so a piece
// is found by comparing candidates with identifies().
struct ParsedPieceCode
{
    QString code;              // the compact code, upper case
    QString stationKey;        // the station's six characters
    QString orderSourcePrefix; // the first 15 hex digits of ORDER_SOURCE, lower case
    int position = 0;
    int copy = 0;

    bool identifies(const PieceIdentity &piece) const { return pieceCode(piece) == code; }
};

// Empty for a text that is not a piece code (another plant's code, a
// damaged scan, a person's typing).
std::optional<ParsedPieceCode> parsePieceCode(const QString &text);
