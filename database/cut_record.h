#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class StationDatabase;

// How the station saw a position end: cut (the stop went down for a piece,
// then the material left and the saw came out) or skipped (left uncut).
enum class PositionOutcome
{
    Cut,
    Skipped,
};

// One row of the cut record: what happened to one position, when and where.
struct CutEntry
{
    QDateTime time;
    QString station; // the station's name from its INI file
    QString orderName;
    int positionNum = 0;
    double targetMm = 0;
    int axisTenths = 0; // where the controller last reported the axis
    PositionOutcome outcome = PositionOutcome::Cut;
    int orderPositions = 0; // how many positions the order had then
    // A hex digest of the order's content, so that another job's order of
    // the same name is told apart; empty when unknown, stored as NULL like
    // the rows written before the record kept it.
    QString orderFingerprint;
};

// A position already cut, as the marks match it to a (re-)imported job.
struct CutPosition
{
    int num = 0;
    double targetMm = 0;
};

// Creates the record's tables when the database has none yet, and adds the
// order fingerprint column to a record made before it: an older database
// keeps working. Throws StationError when they are missing and cannot be
// made (a read-only file).
void ensureCutRecordTables(StationDatabase &database);

// The statements that make the record's tables in a new database.
QStringList cutRecordSchema();

// Writes one entry in a short transaction of its own.
void writeCutEntry(StationDatabase &database, const CutEntry &entry);

// Writes the entry unless the record holds its row already (same time to the
// millisecond, station, order name, position number and outcome): an entry
// replayed from the journal may have been committed just before the station
// was killed.
void writeCutEntryOnce(StationDatabase &database, const CutEntry &entry);

// The outcome as the record stores it: "cut" or "skipped".
QString outcomeText(PositionOutcome outcome);
// The outcome a stored text names; false when it names none.
bool readOutcome(const QString &text, PositionOutcome &outcome);

// The positions of the order that were ever cut: rows with its name and
// fingerprint, and rows with its name and no fingerprint (written before the
// record kept one, or by a caller that did not know it).
QList<CutPosition> cutPositionsOf(StationDatabase &database, const QString &orderName, const QString &orderFingerprint);

// Every entry from from (inclusive) to to (exclusive), oldest first; none
// from a database made before the record.
QList<CutEntry> readCutEntries(StationDatabase &database, const QDateTime &from, const QDateTime &to);

// The cuts of one position of the orders whose fingerprint begins with
// orderSourcePrefix (as a piece code carries it), newest first; none from a
// record without fingerprints.
QList<CutEntry> cutsOfPosition(StationDatabase &database, const QString &orderSourcePrefix, int positionNum);

// The job file the stored orders came from, so that a restarted station
// finds the position pictures again; empty when none was stored. Stored
// inside the transaction of the import that stores those orders: the two
// commit or roll back together.
void storeJobFilePath(StationDatabase &database, const QString &jobFilePath);
QString storedJobFilePath(StationDatabase &database);

// Whether a cut position is the entry with this number and target (targets
// as the list shows them, so equal to well under a tenth of a millimetre).
bool samePosition(const CutPosition &cut, int num, double targetMm);
