#include "database/cut_record.h"

#include "database/station_database.h"
#include "database/table_columns.h"

#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The journal stores these texts too, through outcomeText(): with a changed text, rows and journal
// lines already written would no longer match.
const QString cutText = QStringLiteral("cut");
const QString skippedText = QStringLiteral("skipped");

// No keys to the job tables: a re-import deletes and renumbers the orders,
// and the record must outlive them. Orders are matched by name.
const char16_t *const recordStatements[] = {
    (u"CREATE TABLE CUTS (CUTSID INTEGER NOT NULL PRIMARY KEY, CUT_TIME TIMESTAMP NOT NULL, "
     u"STATION VARCHAR(255), ORDER_NAME VARCHAR(1024), POSITION_NUM INTEGER, TARGET_MM DOUBLE PRECISION, "
     u"AXIS_TENTHS INTEGER, OUTCOME VARCHAR(8), ORDER_POSITIONS INTEGER, ORDER_SOURCE VARCHAR(64))"),
    u"CREATE INDEX IX_CUTS_ORDER ON CUTS (ORDER_NAME)",
    u"CREATE INDEX IX_CUTS_TIME ON CUTS (CUT_TIME)",
    // A piece's code names its order by the start of this digest.
    u"CREATE INDEX IX_CUTS_SOURCE ON CUTS (ORDER_SOURCE)",
    u"CREATE GENERATOR GEN_CUTS_ID",
    (u"CREATE TRIGGER CUTS_BI FOR CUTS ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
     u"IF (NEW.CUTSID IS NULL) THEN NEW.CUTSID = GEN_ID(GEN_CUTS_ID, 1); END"),
    u"CREATE TABLE JOB_SOURCE (FILEPATH VARCHAR(4000))",
};

bool hasOrderSource(StationDatabase &database)
{
    return tableColumns(database, {QStringLiteral("CUTS")}).contains(QStringLiteral("CUTS.ORDER_SOURCE"));
}

// No fingerprint travels as NULL, so that it matches like an old row.
QVariant fingerprintValue(const QString &fingerprint)
{
    return fingerprint.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(fingerprint);
}

// The columns of a whole entry, its fingerprint column or stand-in as %1.
const QString entryColumns =
    QStringLiteral("CUT_TIME, STATION, ORDER_NAME, POSITION_NUM, TARGET_MM, AXIS_TENTHS, OUTCOME, ORDER_POSITIONS, %1");

QList<CutEntry> cutEntriesOf(const QList<QSqlRecord> &rows)
{
    QList<CutEntry> entries;
    for (const QSqlRecord &row : rows) {
        entries.append({row.value(0).toDateTime(), row.value(1).toString(), row.value(2).toString(),
                        row.value(3).toInt(), row.value(4).toDouble(), row.value(5).toInt(),
                        row.value(6).toString() == cutText ? PositionOutcome::Cut : PositionOutcome::Skipped,
                        row.value(7).toInt(), row.value(8).toString()});
    }
    return entries;
}

} // namespace

QStringList cutRecordSchema()
{
    QStringList statements;
    // The order counts: the table comes before its indexes, and the generator before the trigger
    // that uses it.
    for (const char16_t *statement : recordStatements)
        statements << QString::fromUtf16(statement);
    return statements;
}

void ensureCutRecordTables(StationDatabase &database)
{
    if (!database.hasTable(QStringLiteral("CUTS"))) {
        for (const QString &statement : cutRecordSchema())
            database.runStatement(statement);
        return;
    }
    // A record from before the fingerprint: its rows keep NULL there.
    if (!hasOrderSource(database))
        database.runStatement(QStringLiteral("ALTER TABLE CUTS ADD ORDER_SOURCE VARCHAR(64)"));
    // A record from before pieces were looked up by their code: built once,
    // at this start. A plant's record is a view over its own table, indexed
    // when the plant was made.
    if (database
            .openQuery(QStringLiteral("select 1 from RDB$RELATIONS r where r.RDB$RELATION_NAME = 'CUTS' and "
                                      "r.RDB$VIEW_BLR is null and not exists (select 1 from RDB$INDICES i "
                                      "where i.RDB$INDEX_NAME = 'IX_CUTS_SOURCE')"))
            .size() == 1)
        database.runStatement(QStringLiteral("CREATE INDEX IX_CUTS_SOURCE ON CUTS (ORDER_SOURCE)"));
}

void writeCutEntry(StationDatabase &database, const CutEntry &entry)
{
    // CUTSID is left out, so the trigger fills it from the generator. The values must follow the
    // order of the columns named.
    database.runStatement(
        QStringLiteral("INSERT INTO CUTS (CUT_TIME, STATION, ORDER_NAME, POSITION_NUM, TARGET_MM, AXIS_TENTHS, "
                       "OUTCOME, ORDER_POSITIONS, ORDER_SOURCE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {entry.time, entry.station, entry.orderName, entry.positionNum, entry.targetMm, entry.axisTenths,
         outcomeText(entry.outcome), entry.orderPositions, fingerprintValue(entry.orderFingerprint)});
}

void writeCutEntryOnce(StationDatabase &database, const CutEntry &entry)
{
    // Spans the look-up and the insert, and is committed also when the row was already there.
    StationDatabase::Transaction transaction(database);
    // The texts are compared here, not in the query: a name the database
    // refuses to convert then fails the insert as refused for its values, and
    // not the look-up as a broken database.
    const QList<QSqlRecord> rows = database.openQuery(
        QStringLiteral("select STATION, ORDER_NAME from CUTS where CUT_TIME = ? and POSITION_NUM = ? and OUTCOME = ?"),
        {entry.time, entry.positionNum, outcomeText(entry.outcome)});
    // Two stations may finish a position 5 in the same millisecond. The query then returns both
    // rows, and only the station and order name tell them apart.
    const bool recorded = std::any_of(rows.cbegin(), rows.cend(), [&](const QSqlRecord &row) {
        return row.value(0).toString() == entry.station && row.value(1).toString() == entry.orderName;
    });
    if (!recorded)
        writeCutEntry(database, entry);
    transaction.commit();
}

QString outcomeText(PositionOutcome outcome)
{
    return outcome == PositionOutcome::Cut ? cutText : skippedText;
}

bool readOutcome(const QString &text, PositionOutcome &outcome)
{
    // An unknown text leaves outcome as it was.
    if (text != cutText && text != skippedText)
        return false;
    outcome = text == cutText ? PositionOutcome::Cut : PositionOutcome::Skipped;
    return true;
}

QList<CutPosition> cutPositionsOf(StationDatabase &database, const QString &orderName, const QString &orderFingerprint)
{
    // In SQL an equality with NULL is never true, so an empty fingerprint matches only rows
    // without one, while a known one matches its own rows and those. Distinct compares exact
    // targets, so one position may come back twice with slightly different values.
    const QList<QSqlRecord> rows =
        database.openQuery(QStringLiteral("select distinct POSITION_NUM, TARGET_MM from CUTS where ORDER_NAME = ? "
                                          "and OUTCOME = ? and (ORDER_SOURCE = ? or ORDER_SOURCE is null)"),
                           {orderName, cutText, fingerprintValue(orderFingerprint)});
    QList<CutPosition> cut;
    for (const QSqlRecord &row : rows)
        cut.append({row.value(0).toInt(), row.value(1).toDouble()});
    return cut;
}

QList<CutEntry> readCutEntries(StationDatabase &database, const QDateTime &from, const QDateTime &to)
{
    // A database from before the record has no cuts to tell; one from before
    // the fingerprint (the report command does not alter it) has none there.
    if (!database.hasTable(QStringLiteral("CUTS")))
        return {};
    const QString fingerprint =
        hasOrderSource(database) ? QStringLiteral("ORDER_SOURCE") : QStringLiteral("cast(null as varchar(64))");
    return cutEntriesOf(database.openQuery(
        QStringLiteral("select %1 from CUTS where CUT_TIME >= ? and CUT_TIME < ? order by CUT_TIME, CUTSID")
            .arg(entryColumns.arg(fingerprint)),
        {from, to}));
}

QList<CutEntry> cutsOfPosition(StationDatabase &database, const QString &orderSourcePrefix, int positionNum)
{
    // Without the fingerprint no cut can be told to be of that order.
    if (!database.hasTable(QStringLiteral("CUTS")) || !hasOrderSource(database))
        return {};
    return cutEntriesOf(database.openQuery(
        QStringLiteral("select %1 from CUTS where POSITION_NUM = ? and OUTCOME = ? and ORDER_SOURCE starting with ? "
                       "order by CUT_TIME desc, CUTSID desc")
            .arg(entryColumns.arg(QStringLiteral("ORDER_SOURCE"))),
        {positionNum, cutText, orderSourcePrefix}));
}

void storeJobFilePath(StationDatabase &database, const QString &jobFilePath)
{
    database.runStatement(QStringLiteral("DELETE FROM JOB_SOURCE"));
    database.runStatement(QStringLiteral("INSERT INTO JOB_SOURCE (FILEPATH) VALUES (?)"), {jobFilePath});
}

QString storedJobFilePath(StationDatabase &database)
{
    const QList<QSqlRecord> rows = database.openQuery(QStringLiteral("select FILEPATH from JOB_SOURCE"));
    // Reads one row only, as storeJobFilePath() clears the table before it adds a path.
    return rows.isEmpty() ? QString() : rows.first().value(0).toString();
}

bool samePosition(const CutPosition &cut, int num, double targetMm)
{
    // Targets 1200.004 and 1200 match, 1200.02 and 1200 do not. An exact comparison would part two
    // targets that differ only in the last digits of a double.
    return cut.num == num && std::abs(cut.targetMm - targetMm) < 0.01;
}
