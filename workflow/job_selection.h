#pragma once

#include "jobs/job_import.h"

#include <QObject>
#include <QString>

#include <functional>

class OperatorMessages;
class OrderSequencer;
class OrderSession;
class ProductionRecord;
class StartFolder;
class StationDatabase;
class TraceLog;
struct ImportProgress;

// Asks the operator for a file of the job folder, starting in the given
// folder; an empty text when the operator cancels.
using JobFileDialog = std::function<QString(const QString &initialFolder)>;

// The job button: the operator picks any file of an optimiser's job folder;
// every stored order is replaced by the folder's job files, the order list
// is refilled and the first order loaded. While the import runs the status
// poll goes on, no position is made current, and the screen shows how far
// the import has got.
class JobSelection : public QObject
{
    Q_OBJECT
public:
    JobSelection(OrderSession &session, const StartFolder &startFolder, StationDatabase &database, TraceLog &trace,
                 OperatorMessages &messages, OrderSequencer &sequencer, ProductionRecord &record, JobFileDialog dialog,
                 QObject *parent = nullptr);

    // A cancel does nothing. A failed import leaves the stored job, the
    // orders and the chosen folder as they were; an import that lost labels
    // to the database says how many before the first position is sent.
    void chooseJobFolder();

    // At start-up: the stored orders and the job file stored with them (for
    // the pictures). Nothing is chosen or sent.
    void showStoredJob();

    // The text the import's progress shows.
    static QString progressText(const ImportProgress &progress);

signals:
    void importStarted();
    void importProgressed(const QString &text, int done, int total);
    void importEnded();

private:
    void importFolderOf(const QString &jobFilePath);

    OrderSession &m_session;
    const StartFolder &m_startFolder;
    StationDatabase &m_database;
    TraceLog &m_trace;
    OperatorMessages &m_messages;
    OrderSequencer &m_sequencer;
    ProductionRecord &m_record;
    JobFileDialog m_dialog;
};
