#include "workflow/job_selection.h"

#include "core/operator_messages.h"
#include "core/pause.h"
#include "core/start_folder.h"
#include "jobs/import_progress.h"
#include "workflow/order_sequencer.h"
#include "workflow/order_session.h"
#include "workflow/production_record.h"

#include <QFileInfo>

namespace {

// A job import in progress, for its lifetime (also when the import ends in
// an error): no position run starts meanwhile, and the screen knows.
class ImportRun
{
public:
    ImportRun(OrderSequencer &sequencer, JobSelection &selection) : m_sequencer(sequencer), m_selection(selection)
    {
        m_sequencer.holdPositions(true);
        emit m_selection.importStarted();
    }
    ~ImportRun()
    {
        m_sequencer.holdPositions(false);
        emit m_selection.importEnded();
    }
    ImportRun(const ImportRun &) = delete;
    ImportRun &operator=(const ImportRun &) = delete;

private:
    OrderSequencer &m_sequencer;
    JobSelection &m_selection;
};

} // namespace

JobSelection::JobSelection(OrderSession &session, const StartFolder &startFolder, StationDatabase &database,
                           TraceLog &trace, OperatorMessages &messages, OrderSequencer &sequencer,
                           ProductionRecord &record, JobFileDialog dialog, QObject *parent)
    : QObject(parent), m_session(session), m_startFolder(startFolder), m_database(database), m_trace(trace),
      m_messages(messages), m_sequencer(sequencer), m_record(record), m_dialog(std::move(dialog))
{}

void JobSelection::chooseJobFolder()
{
    const QString chosen = m_dialog(m_startFolder.jobFolder());
    // A cancel leaves the stored job and the operator's place in it alone.
    if (chosen.isEmpty())
        return;
    importFolderOf(chosen);
}

void JobSelection::importFolderOf(const QString &jobFilePath)
{
    // One transaction: on failure the previous job is still stored whole,
    // and nothing on the screen or in the session has changed yet.
    // The order the import ends on takes the place of whatever the operator
    // asked for meanwhile: that was a place in the job being replaced.
    const ImportRun run(m_sequencer, *this);
    ImportedJob imported;
    qsizetype positions = 0;
    {
        imported = importJobFolder(m_database, m_trace, QFileInfo(jobFilePath).absolutePath(),
                                   [this, &positions](const ImportProgress &progress) {
                                       if (progress.stage == ImportProgress::Stage::WritingPositions)
                                           positions = progress.total;
                                       emit importProgressed(progressText(progress), int(progress.done),
                                                             int(qMax<qsizetype>(progress.total, 1)));
                                       // The poll, the cycle monitor and the screen go on.
                                       pauseMs(0);
                                   });
    }
    // The pictures come from the folder of the job file shown.
    m_session.setJobFile(jobFilePath);
    m_record.jobImported(jobFilePath, int(imported.orders.size()), int(positions));
    m_session.setOrders(imported.orders);
    // Said before the first position moves the stop and prints its sticker.
    if (imported.refusedLabels > 0)
        m_messages.showMessage(refusedLabelsNotice(imported.refusedLabels));
    if (!imported.orders.isEmpty())
        m_sequencer.openOrder(0);
}

void JobSelection::showStoredJob()
{
    m_session.setOrders(readOrderList(m_database));
    m_session.setJobFile(m_record.storedJobFile());
}

QString JobSelection::progressText(const ImportProgress &progress)
{
    const QString text = progress.stage == ImportProgress::Stage::ReadingFiles
                             ? QStringLiteral("Чтение задания: файл %1 из %2")
                             : QStringLiteral("Загрузка задания: позиция %1 из %2");
    return text.arg(progress.done).arg(progress.total);
}
