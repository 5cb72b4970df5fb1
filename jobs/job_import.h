#pragma once

#include <QList>
#include <QString>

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
    JobImporter(StationDatabase &database, TraceLog &trace);
    ~JobImporter();
    JobImporter(const JobImporter &) = delete;
    JobImporter &operator=(const JobImporter &) = delete;

    // One new order with its comment, positions and labels. Each position
    // statement goes to the trace with its values written in; a label the
    // database refuses is traced as "error--  " + statement and skipped.
    void importFile(const JobFile &job);

private:
    struct Statements;
    void insertLabels(const JobFile &job, qsizetype &next, int positionIndex);

    TraceLog &m_trace;
    std::unique_ptr<Statements> m_statements;
};

// Imports one job file as one new order, in a transaction of its own.
void ImportJobFile(StationDatabase &database, TraceLog &trace, const QString &path);

// Replaces every stored order with the job files of the folder. The delete
// and all files form one transaction: a folder without job files, a file
// that cannot be read or parsed, or an order or position the database
// refuses, throws StationError and leaves the previous job in the database,
// whole. Returns the order list.
QList<StoredOrder> importJobFolder(StationDatabase &database, TraceLog &trace, const QString &folder);

// The live orders by name: "select g.grordersid, g.name from GRORDERS g ...".
QList<StoredOrder> readOrderList(StationDatabase &database);
