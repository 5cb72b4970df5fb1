/*
 * Keeps the record of pieces found broken in the BROKEN_PIECES table: it makes the table, books
 * pieces, finds them again by code, time, order or marking station, and notes where a remake went.
 * Reads run through one helper that puts a condition behind a shared column list and turns rows
 * into BrokenPiece values. A piece is booked first and may get its remake later; until then its
 * remake columns are NULL, which the look-up of pieces still to be remade relies on. Apart from
 * the reading by time, the queries expect the table to exist already.
 */
#include "database/broken_pieces.h"

#include "database/access_roles.h"
#include "database/station_database.h"

#include <QSqlRecord>

namespace {

// Only for the hasTable checks; the SQL texts spell the table name out themselves.
const QString table = QStringLiteral("BROKEN_PIECES");

// No keys to the job tables or the cut record: the piece outlives its job,
// and its cut is matched by station, order and position as the record's
// readers match cuts.
const char16_t *const recordStatements[] = {
    (u"CREATE TABLE BROKEN_PIECES (BROKEN_ID INTEGER NOT NULL PRIMARY KEY, MARKED_AT TIMESTAMP NOT NULL, "
     u"MARKED_BY VARCHAR(255) NOT NULL, PIECE_CODE VARCHAR(64) NOT NULL UNIQUE, STATION VARCHAR(255), "
     u"ORDER_NAME VARCHAR(1024), ORDER_SOURCE VARCHAR(64), POSITION_NUM INTEGER, COPY_NUM INTEGER, "
     u"TARGET_MM DOUBLE PRECISION, WIDTH_MM DOUBLE PRECISION, REASON VARCHAR(255), ORDER_LINE VARCHAR(8000), "
     u"PIECE_LINES VARCHAR(8000), REMAKE_ORDER VARCHAR(1024), REMAKE_POSITION INTEGER)"),
    u"CREATE INDEX IX_BROKEN_PIECES_TIME ON BROKEN_PIECES (MARKED_AT)",
    u"CREATE INDEX IX_BROKEN_PIECES_ORDER ON BROKEN_PIECES (ORDER_NAME)",
    u"CREATE GENERATOR GEN_BROKEN_PIECES_ID",
    (u"CREATE TRIGGER BROKEN_PIECES_BI FOR BROKEN_PIECES ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
     u"IF (NEW.BROKEN_ID IS NULL) THEN NEW.BROKEN_ID = GEN_ID(GEN_BROKEN_PIECES_ID, 1); END"),
};

// The order here is a contract: brokenPiece() reads these columns by index, 0 to 14, and
// writeBrokenPiece() binds its fifteen values in the same order. BROKEN_ID is left out, so on
// insert the trigger numbers the row.
const QString columns = QStringLiteral(
    "MARKED_AT, MARKED_BY, PIECE_CODE, STATION, ORDER_NAME, ORDER_SOURCE, POSITION_NUM, COPY_NUM, TARGET_MM, "
    "WIDTH_MM, REASON, ORDER_LINE, PIECE_LINES, REMAKE_ORDER, REMAKE_POSITION");

// Lines of a job file never hold a line break, so one joins them.
const QChar lineBreak = u'\n';

// An empty text travels as NULL, as the cut record keeps an unknown source.
QVariant textOrNull(const QString &text)
{
    // The NULL still carries the text type, and a null QString counts as empty too.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// A NULL column reads as an empty text or 0, so a row without a remake gives an empty remakeOrder
// and remakePosition 0.
BrokenPiece brokenPiece(const QSqlRecord &row)
{
    BrokenPiece piece;
    piece.markedAt = row.value(0).toDateTime();
    piece.markedBy = row.value(1).toString();
    piece.pieceCode = row.value(2).toString();
    piece.station = row.value(3).toString();
    piece.orderName = row.value(4).toString();
    piece.orderSource = row.value(5).toString();
    piece.positionNum = row.value(6).toInt();
    piece.copy = row.value(7).toInt();
    piece.targetMm = row.value(8).toDouble();
    piece.widthMm = row.value(9).toDouble();
    piece.reason = row.value(10).toString();
    piece.orderLine = row.value(11).toString();
    const QString lines = row.value(12).toString();
    // Splitting an empty text would give a list of one empty line, and a piece booked without
    // lines would seem to have some.
    if (!lines.isEmpty())
        piece.pieceLines = lines.split(lineBreak);
    piece.remakeOrder = row.value(13).toString();
    piece.remakePosition = row.value(14).toInt();
    return piece;
}

// The condition goes into the SQL as it stands, so it must be fixed text with a ? for each value,
// in the order of values. As it ends the statement, it may carry an "order by" as well.
QList<BrokenPiece> brokenPieces(StationDatabase &database, const QString &condition, const QVariantList &values)
{
    QList<BrokenPiece> pieces;
    for (const QSqlRecord &row :
         database.openQuery(QStringLiteral("select %1 from BROKEN_PIECES where %2").arg(columns, condition), values))
        pieces << brokenPiece(row);
    return pieces;
}

} // namespace

// The statements must run in the order listed: the indexes and the trigger name the table, and the
// trigger names the generator.
QStringList brokenPiecesSchema()
{
    QStringList statements;
    for (const char16_t *statement : recordStatements)
        statements << QString::fromUtf16(statement);
    return statements;
}

void ensureBrokenPiecesTable(StationDatabase &database)
{
    if (database.hasTable(table))
        return;
    StationDatabase::Transaction transaction(database);
    for (const QString &statement : brokenPiecesSchema())
        database.runStatement(statement);
    // A database made before the record has its roles already, with rights
    // on the tables there were then.
    if (!database.openQuery(QStringLiteral("select 1 from RDB$ROLES where RDB$ROLE_NAME = ?"), {StationRole})
             .isEmpty()) {
        // ensureAccessRoles() returns at once when the station's role exists, so it would not
        // grant anything on this new table. Without roles nothing is granted here; making them
        // later covers every table there is by then.
        database.runStatement(
            QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON BROKEN_PIECES TO ROLE %1").arg(StationRole));
        // The station inserts without a BROKEN_ID, so its rows take their numbers from this
        // generator; the office's role only reads and gets no right to it.
        database.runStatement(
            QStringLiteral("GRANT USAGE ON GENERATOR GEN_BROKEN_PIECES_ID TO ROLE %1").arg(StationRole));
        database.runStatement(QStringLiteral("GRANT SELECT ON BROKEN_PIECES TO ROLE %1").arg(OfficeRole));
    }
    transaction.commit();
}

bool writeBrokenPiece(StationDatabase &database, const BrokenPiece &piece)
{
    StationDatabase::Transaction transaction(database);
    // The look-up turns a code already booked into a plain false. The UNIQUE on PIECE_CODE still
    // holds if another connection books the same code in between: the insert then fails and no
    // second row appears.
    if (!database.openQuery(QStringLiteral("select 1 from BROKEN_PIECES where PIECE_CODE = ?"), {piece.pieceCode})
             .isEmpty())
        return false;
    // The position follows the remake's order name: with an empty remakeOrder, a remakePosition of
    // 3 is stored as NULL and reads back as 0. Lines "a" and "b" are stored as one text with a
    // line break between them, and no lines as NULL.
    database.runStatement(
        QStringLiteral("INSERT INTO BROKEN_PIECES (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(columns),
        {piece.markedAt, piece.markedBy, piece.pieceCode, piece.station, piece.orderName, textOrNull(piece.orderSource),
         piece.positionNum, piece.copy, piece.targetMm, piece.widthMm, piece.reason, textOrNull(piece.orderLine),
         textOrNull(piece.pieceLines.join(lineBreak)), textOrNull(piece.remakeOrder),
         piece.remakeOrder.isEmpty() ? QVariant(QMetaType::fromType<int>()) : QVariant(piece.remakePosition)});
    transaction.commit();
    return true;
}

std::optional<BrokenPiece> brokenPieceOf(StationDatabase &database, const QString &pieceCode)
{
    const QList<BrokenPiece> pieces = brokenPieces(database, QStringLiteral("PIECE_CODE = ?"), {pieceCode});
    if (pieces.isEmpty())
        return std::nullopt;
    // PIECE_CODE is unique, so there is no second row to choose from.
    return pieces.first();
}

QList<BrokenPiece> readBrokenPieces(StationDatabase &database, const QDateTime &from, const QDateTime &to)
{
    if (!database.hasTable(table))
        return {};
    // Periods that share a boundary do not overlap: a piece marked exactly at to belongs to the
    // next one. BROKEN_ID settles the order of pieces marked at the same time.
    return brokenPieces(database, QStringLiteral("MARKED_AT >= ? and MARKED_AT < ? order by MARKED_AT, BROKEN_ID"),
                        {from, to});
}

// The source is bound twice, once to compare and once to test for NULL. With a source given, rows
// of that source or of none match; with an empty one, the last test holds for every row and name
// and station alone decide.
QList<BrokenPiece> brokenPiecesOfOrder(StationDatabase &database, const QString &station, const QString &orderName,
                                       const QString &orderSource)
{
    // The texts are compared here as well: the engine's comparison ignores
    // trailing blanks.
    QList<BrokenPiece> pieces = brokenPieces(
        database,
        QStringLiteral("STATION = ? and ORDER_NAME = ? and (ORDER_SOURCE = ? or ORDER_SOURCE is null or ? is null) "
                       "order by POSITION_NUM, COPY_NUM"),
        {station, orderName, textOrNull(orderSource), textOrNull(orderSource)});
    pieces.removeIf([&](const BrokenPiece &piece) { return piece.station != station || piece.orderName != orderName; });
    return pieces;
}

// Both NULL tests depend on writeBrokenPiece() storing empty texts as NULL. A piece leaves this
// list once setRemake() has given it an order name.
QList<BrokenPiece> brokenPiecesAwaitingRemake(StationDatabase &database, const QString &markedBy)
{
    QList<BrokenPiece> pieces = brokenPieces(
        database,
        QStringLiteral(
            "MARKED_BY = ? and REMAKE_ORDER is null and PIECE_LINES is not null order by MARKED_AT, BROKEN_ID"),
        {markedBy});
    // The engine takes "A" and "A " for the same station; this comparison keeps them apart.
    pieces.removeIf([&](const BrokenPiece &piece) { return piece.markedBy != markedBy; });
    return pieces;
}

// Opens no transaction of its own, and replaces a remake noted earlier. A code that is not booked
// matches no row, and nothing is changed.
void setRemake(StationDatabase &database, const QString &pieceCode, const QString &remakeOrder, int remakePosition)
{
    database.runStatement(
        QStringLiteral("update BROKEN_PIECES set REMAKE_ORDER = ?, REMAKE_POSITION = ? where PIECE_CODE = ?"),
        {remakeOrder, remakePosition, pieceCode});
}

// Pieces not remade yet hold NULL in both columns and so never match.
std::optional<BrokenPiece> brokenPieceRemadeAs(StationDatabase &database, const QString &remakeOrder,
                                               int remakePosition)
{
    QList<BrokenPiece> pieces = brokenPieces(database, QStringLiteral("REMAKE_ORDER = ? and REMAKE_POSITION = ?"),
                                             {remakeOrder, remakePosition});
    // Drops rows whose order name differs only in trailing blanks, before the first one is taken.
    pieces.removeIf([&](const BrokenPiece &piece) { return piece.remakeOrder != remakeOrder; });
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.first();
}
