/*
 * Finds the one piece a parsed code stands for and gathers what the database holds about it.
 * findPiece looks in the breakage record first and otherwise matches the code against the cut
 * record. The identity won there drives the later steps: readLabelRow finds the loaded order, then
 * the position in it, then the label of the right copy. The cuts of a remake and the breakage
 * behind a remake are added last. Nothing is kept between calls; the helpers share only the
 * database handle and the record being filled.
 */
#include "dashboard/piece_record.h"

#include "database/cut_record.h"
#include "database/plant_schema.h"
#include "database/station_database.h"
#include "database/table_columns.h"
#include "workflow/order_fingerprint.h"

#include <QSqlRecord>

#include <algorithm>

namespace {

// cutsWhere reads these columns by index, 0 to 6, so both must change together. When CUTS has no
// ORDER_SOURCE, a typed null holds index 3, which then reads as an empty source, and the later
// indexes stay put.
QString cutColumns(bool withSource)
{
    return QStringLiteral("CUT_TIME, STATION, ORDER_NAME, %1, POSITION_NUM, TARGET_MM, OUTCOME")
        .arg(withSource ? QStringLiteral("ORDER_SOURCE") : QStringLiteral("cast(null as varchar(64))"));
}

// The condition goes into the SQL text as it is, so it must be fixed text with a ? for each entry
// of values, in the same order. CUTSID settles the order of rows with the same CUT_TIME.
QList<PieceCut> cutsWhere(StationDatabase &database, bool withSource, const QString &condition,
                          const QVariantList &values)
{
    QList<PieceCut> cuts;
    for (const QSqlRecord &row :
         database.openQuery(QStringLiteral("select %1 from CUTS where %2 order by CUT_TIME, CUTSID")
                                .arg(cutColumns(withSource), condition),
                            values)) {
        cuts.append({row.value(0).toDateTime(), row.value(1).toString(), row.value(2).toString(),
                     row.value(3).toString(), row.value(4).toInt(), row.value(5).toDouble(),
                     row.value(6).toString() == outcomeText(PositionOutcome::Cut)});
    }
    return cuts;
}

// The station's six characters of a name, as its codes carry them.
QString stationKeyOf(const QString &station)
{
    // Builds a whole code with filler for the other parts and takes its second dash-separated
    // section, as "B" from "A-B-C". The rule for shortening a name thus stays in pieceCode alone.
    return pieceCode({station, QString(), 1, 1}).section(u'-', 1, 1);
}

// The rows of one station's position whose order the code's digest starts
// with, through the station's index (a plant's record) and the position.
QList<PieceCut> candidateCuts(StationDatabase &database, const ParsedPieceCode &code)
{
    QList<PieceCut> cuts;
    // Without a STATIONS table there are no candidates, and findPiece then finds only pieces
    // booked broken.
    if (!database.hasTable(QStringLiteral("STATIONS")))
        return cuts;
    for (const QSqlRecord &row : database.openQuery(QStringLiteral("select STATION from STATIONS"))) {
        const QString station = row.value(0).toString();
        // Names can shorten to the same key, so the loop goes on after a match and collects from
        // every such station. The result is in time order within a station, not across stations.
        if (stationKeyOf(station) != code.stationKey)
            continue;
        // Passing true names ORDER_SOURCE in the select, so this may run only when the column
        // exists; findPiece checks that first. The prefix narrows the rows, and the full
        // comparison follows there.
        cuts += cutsWhere(database, true,
                          QStringLiteral("STATION = ? and POSITION_NUM = ? and ORDER_SOURCE starting with ?"),
                          {station, code.position, code.orderSourcePrefix});
    }
    return cuts;
}

// The loaded order that is the piece's: of its name (and its station's, in
// a plant) with the content digest its cuts recorded, or, for a piece whose
// digest is unknown, with its number and length. Its position's key and
// width, if any.
std::optional<std::pair<QVariant, double>> loadedPosition(StationDatabase &database, const PieceRecord &piece,
                                                          const QString &prefix, bool plant)
{
    QString sql =
        QStringLiteral("select GRORDERSID from %1GRORDERS where NAME = ? and DATEDELETED is null").arg(prefix);
    QVariantList values{piece.orderName};
    if (plant) {
        sql += QStringLiteral(" and STATION = ?");
        values << piece.identity.station;
    }
    // More than one loaded order can bear the name; each is tried until one yields the position.
    for (const QSqlRecord &order : database.openQuery(sql, values)) {
        // The positions as the station reads them when it loads the order.
        const QList<QSqlRecord> rows = database.openQuery(
            QStringLiteral("select c.COORDINATESID, c.AXIS, c.K0, c.K1, c.K2, c.K3, c.K4, c.K5, c.NUM, g.RCOMMENT "
                           "from %1COORDINATES c, %1GRORDERS g where c.GRORDERSID = ? and c.GRORDERSID = g.GRORDERSID "
                           "order by 9")
                .arg(prefix),
            {order.value(0)});
        // The digest is worked out anew from the name, the comment and the rows as selected, so
        // the column list and the sort by NUM (the ninth column) are part of its input. The
        // comment comes from the joined order and is the same in each row; an order without
        // positions gives an empty one.
        if (!piece.identity.orderSource.isEmpty() &&
            orderFingerprint(piece.orderName, rows.isEmpty() ? QString() : rows.last().value(9).toString(), rows) !=
                piece.identity.orderSource)
            continue;
        for (const QSqlRecord &row : rows) {
            // Once the digest has matched, the number alone is enough. Without a digest the length
            // in K1 (index 3) must agree too. The width is K2 (index 4), with negative values
            // raised to 0, which means not stated.
            if (row.value(8).toInt() == piece.identity.position &&
                (!piece.identity.orderSource.isEmpty() ||
                 samePosition({piece.identity.position, piece.targetMm}, piece.identity.position,
                              row.value(3).toDouble())))
                return std::pair{row.value(0), std::max(0.0, row.value(4).toDouble())};
        }
    }
    return std::nullopt;
}

// Its label row while its job is loaded: the job tables of its station in a
// plant, the station's own else.
void readLabelRow(StationDatabase &database, PieceRecord &piece)
{
    const bool plant = plantVersion(database) > 0;
    const QString prefix = plant ? QStringLiteral("PLANT_") : QString();
    const std::optional<std::pair<QVariant, double>> position = loadedPosition(database, piece, prefix, plant);
    // jobLoaded stays false here and the sticker fields stay empty; the rest of the record remains
    // valid.
    if (!position)
        return;
    piece.jobLoaded = true;
    // A width of 0 must not overwrite the one a breakage booking may already have supplied.
    if (position->second > 0)
        piece.widthMm = position->second;
    QStringList fields;
    // Pads to two digits, so 1 gives POLE01 and 12 gives POLE12. The fields land in stickerFields
    // in this order, POLE01 at index 0.
    for (int i = 1; i <= 12; ++i)
        fields << QStringLiteral("POLE%1").arg(i, 2, 10, QLatin1Char('0'));
    const QList<QSqlRecord> labels =
        database.openQuery(QStringLiteral("select %1 from %2STICKERS where COORDINATESID = ? order by STICKERSID")
                               .arg(fields.join(QStringLiteral(", ")), prefix),
                           {position->first});
    // Copies count from 1 in the order of STICKERSID: copy 2 is the row at index 1. With two
    // labels, copy 3 ends here, leaving jobLoaded true and no fields.
    if (piece.identity.copy > labels.size())
        return;
    const QSqlRecord &label = labels.at(piece.identity.copy - 1);
    for (int i = 0; i < label.count(); ++i)
        piece.stickerFields << label.value(i).toString();
}

} // namespace

std::optional<PieceRecord> findPiece(StationDatabase &database, const ParsedPieceCode &code)
{
    const bool withSource =
        tableColumns(database, {QStringLiteral("CUTS")}).contains(QStringLiteral("CUTS.ORDER_SOURCE"));
    PieceRecord piece;
    // A booking carries the full identity, so it is preferred and works even where CUTS has no
    // ORDER_SOURCE.
    piece.broken = brokenPieceOf(database, code.code);
    QList<PieceCut> cuts;
    if (piece.broken) {
        // Booked broken: its order is known, and so the order's index.
        const BrokenPiece &broken = *piece.broken;
        cuts = cutsWhere(database, withSource, QStringLiteral("ORDER_NAME = ? and POSITION_NUM = ? and STATION = ?"),
                         {broken.orderName, broken.positionNum, broken.station});
        // SQL equality can be looser than QString's, for instance about trailing spaces, so names
        // are compared again exactly. A differing source excludes a cut only when both sides have
        // one; an empty source proves nothing and the cut is kept.
        cuts.removeIf([&](const PieceCut &cut) {
            return cut.orderName != broken.orderName || cut.station != broken.station ||
                   (!cut.orderSource.isEmpty() && !broken.orderSource.isEmpty() &&
                    cut.orderSource != broken.orderSource);
        });
        piece.identity = {broken.station, broken.orderSource, broken.positionNum, broken.copy};
        piece.orderName = broken.orderName;
        piece.targetMm = broken.targetMm;
        piece.widthMm = broken.widthMm;
    } else if (withSource) {
        cuts = candidateCuts(database, code);
        // A cut row knows nothing of copies, so the code's own copy number completes the identity
        // being tested.
        cuts.removeIf([&code](const PieceCut &cut) {
            return !code.identifies({cut.station, cut.orderSource, cut.positionNum, code.copy});
        });
        if (cuts.isEmpty())
            return std::nullopt;
        // The first remaining cut supplies identity, name and length. The width stays 0 unless the
        // loaded job gives one.
        const PieceCut &first = cuts.first();
        piece.identity = {first.station, first.orderSource, first.positionNum, code.copy};
        piece.orderName = first.orderName;
        piece.targetMm = first.targetMm;
    } else {
        return std::nullopt;
    }
    piece.cuts = cuts;
    readLabelRow(database, piece);
    // The station is not part of this condition: a remake's cuts count wherever they were made.
    if (piece.broken && !piece.broken->remakeOrder.isEmpty()) {
        piece.remakeCuts = cutsWhere(database, withSource, QStringLiteral("ORDER_NAME = ? and POSITION_NUM = ?"),
                                     {piece.broken->remakeOrder, piece.broken->remakePosition});
        piece.remakeCuts.removeIf([&](const PieceCut &cut) { return cut.orderName != piece.broken->remakeOrder; });
    }
    // Asked for broken pieces as well, since a remake can itself be booked broken; both fields are
    // then set.
    piece.remakeOf = brokenPieceRemadeAs(database, piece.orderName, piece.identity.position);
    return piece;
}
