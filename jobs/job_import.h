#pragma once

#include "jobs/import_progress.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class StationDatabase;
class TraceLog;
struct JobFile;

// A live order as the order list shows it.
struct StoredOrder
{
    int id = 0;
    QString name;
};

// Writes parsed job files into the job tables. Each row links to the row
// inserted just before it through the generators' current values, so the
// rows go in strictly in file order. Create it inside an open Transaction:
// its statements are prepared once and reused for every file.
class JobImporter
{
public:
    // afterPosition runs after each position has gone in with its labels.
    JobImporter(StationDatabase &database, TraceLog &trace, std::function<void()> afterPosition = {});
    ~JobImporter();
    JobImporter(const JobImporter &) = delete;
    JobImporter &operator=(const JobImporter &) = delete;

    // One new order with its comment, positions and labels. Each position
    // statement goes to the trace with its values written in; a label the
    // database refuses for its values is traced as "error--  " + statement
    // and skipped. Any other failure throws StationError naming file and line.
    void importFile(const JobFile &job);
    // Labels skipped so far because the database refused their values.
    int refusedLabels() const { return m_refusedLabels; }

    // Positions with at most LabelsInBatchedPosition labels each go in this
    // many at a time as one statement: the driver and the engine then pay
    // their cost of a call (parameters described, a cursor closed, a request
    // started) once per batch instead of once per position.
    static constexpr int PositionsInBatch = 16;
    static constexpr int LabelsInBatchedPosition = 2;

private:
    struct Statements;
    int insertBatch(const JobFile &job, int first, qsizetype &nextLabel);
    void insertPosition(const JobFile &job, int positionIndex, qsizetype &nextLabel);
    bool insertPositionWithLabels(const JobFile &job, QVariantList values, qsizetype &next, int positionIndex);
    void insertLabels(const JobFile &job, qsizetype &next, int positionIndex);

    TraceLog &m_trace;
    std::function<void()> m_afterPosition;
    std::unique_ptr<Statements> m_statements;
    int m_refusedLabels = 0;
};

// Imports one job file as one new order, in a transaction of its own.
void importJobFile(StationDatabase &database, TraceLog &trace, const QString &path);

// The outcome of a folder import: the new order list, how many positions
// went in, and how many labels the database refused for their values
// (traced, and the job stored without them).
struct ImportedJob
{
    QList<StoredOrder> orders;
    qsizetype positions = 0;
    int refusedLabels = 0;
};

// Replaces every stored order with the job files of the folder, and keeps
// jobSource (the file the job was chosen by; empty: the folder's first job
// file) as the stored orders' job file (storeJobFilePath). The delete, all
// files and the job file form one transaction: a folder without job files,
// a file that cannot be read or parsed, an order or position the database
// refuses, and any failure of the database itself (a full disk, a lost
// connection) throw StationError and leave the previous job and its job
// file in the database, whole. progress, when given, hears how far the
// import has got every so often; what it throws ends the import the same way.
ImportedJob importJobFolder(StationDatabase &database, TraceLog &trace, const QString &folder,
                            const ImportProgressCallback &progress = {}, const QString &jobSource = {});

// What the operator is told when labels were refused: their number.
QString refusedLabelsNotice(int refusedLabels);

// The live orders by name: "select g.grordersid, g.name from GRORDERS g ...".
QList<StoredOrder> readOrderList(StationDatabase &database);
