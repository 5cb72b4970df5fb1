#pragma once

#include "jobs/background_import.h"
#include "jobs/job_import.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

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
// is refilled and the first order loaded. The import runs on a thread and a
// connection of its own (BackgroundImport): meanwhile the status poll, the
// cycle monitor and the cut record go on, no position is made current, and
// the screen shows how far the import has got.
class JobSelection : public QObject
{
    Q_OBJECT
public:
    JobSelection(OrderSession &session, const StartFolder &startFolder, StationDatabase &database, TraceLog &trace,
                 OperatorMessages &messages, OrderSequencer &sequencer, ProductionRecord &record, JobFileDialog dialog,
                 QObject *parent = nullptr);

    // A cancel does nothing. A failed import leaves the stored job, the
    // orders and the chosen folder as they were and shows its error; an
    // import that lost labels to the database says how many before the
    // first position is sent. Asked again while an import runs, it does
    // nothing: one job is chosen at a time.
    void chooseJobFolder();

    // As the job button once the operator has picked jobFilePath: for a
    // station started with its job (`Varmet --job FILE`), which nobody has
    // to touch to start.
    void importJobOf(const QString &jobFilePath);

    bool importRunning() const { return m_import.isRunning(); }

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
    void startImport(const QString &jobFilePath);
    void finishImport();

    OrderSession &m_session;
    const StartFolder &m_startFolder;
    StationDatabase &m_database;
    OperatorMessages &m_messages;
    OrderSequencer &m_sequencer;
    ProductionRecord &m_record;
    JobFileDialog m_dialog;
    BackgroundImport m_import;
    QString m_jobFilePath;
};
