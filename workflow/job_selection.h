#pragma once

#include "workflow/import_on_screen.h"
#include "jobs/job_import.h"

#include <QString>

#include <functional>

class OperatorMessages;
class OrderSequencer;
class ProductionRecord;
class QListWidget;
class StationDatabase;
class TraceLog;
struct StationState;

// Asks the operator for a file of the job folder, starting in the given
// folder; an empty text when the operator cancels.
using JobFileDialog = std::function<QString(const QString &initialFolder)>;

// The job button: the operator picks any file of an optimiser's job folder;
// every stored order is replaced by the folder's job files, the order list
// is refilled and the first order loaded. While the import runs the status
// poll goes on and the screen shows how far it has got.
class JobSelection
{
public:
    JobSelection(StationState &state, StationDatabase &database, TraceLog &trace, OperatorMessages &messages,
                 OrderSequencer &sequencer, ProductionRecord &record, QListWidget *orderList, JobFileDialog dialog,
                 ImportScreen screen = {});

    // A cancel does nothing. A failed import leaves the stored job, the lists
    // and the chosen folder as they were; an import that lost labels to the
    // database says how many before the first position is sent.
    void chooseJobFolder();

    // At start-up: the order list shows the stored orders and the pictures
    // come from the job file stored with them. Nothing is chosen or sent.
    void showStoredJob();

private:
    void importFolderOf(const QString &jobFilePath);
    void showOrders(const QList<StoredOrder> &orders);

    StationState &m_state;
    StationDatabase &m_database;
    TraceLog &m_trace;
    OperatorMessages &m_messages;
    OrderSequencer &m_sequencer;
    ProductionRecord &m_record;
    QListWidget *m_orderList;
    JobFileDialog m_dialog;
    ImportScreen m_screen;
};
