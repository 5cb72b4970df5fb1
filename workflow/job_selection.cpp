#include "workflow/job_selection.h"

#include "core/handler_guard.h"
#include "core/operator_messages.h"
#include "core/start_folder.h"
#include "jobs/import_progress.h"
#include "workflow/order_sequencer.h"
#include "workflow/order_session.h"
#include "workflow/production_record.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <utility>

JobSelection::JobSelection(OrderSession &session, const StartFolder &startFolder, StationDatabase &database,
                           TraceLog &trace, OperatorMessages &messages, OrderSequencer &sequencer,
                           ProductionRecord &record, JobFileDialog dialog, QObject *parent)
    : QObject(parent), m_session(session), m_startFolder(startFolder), m_database(database), m_messages(messages),
      m_sequencer(sequencer), m_record(record), m_dialog(std::move(dialog)), m_import(trace)
{
    connect(&m_import, &BackgroundImport::progressed, this, [this](const ImportProgress &progress) {
        emit importProgressed(progressText(progress), int(progress.done), int(qMax<qsizetype>(progress.total, 1)));
    });
    connect(&m_import, &BackgroundImport::ended, this, [this] { runGuarded(m_messages, [this] { finishImport(); }); });
}

void JobSelection::chooseJobFolder()
{
    // The job button is held while an import runs; a request that comes
    // anyway (a click queued before, a call from code) is dropped.
    if (m_import.isRunning())
        return;
    const QString chosen = m_dialog(m_startFolder.jobFolder());
    // A cancel leaves the stored job and the operator's place in it alone.
    if (chosen.isEmpty())
        return;
    startImport(chosen);
}

void JobSelection::importJobOf(const QString &jobFilePath)
{
    if (!m_import.isRunning())
        startImport(jobFilePath);
}

void JobSelection::startImport(const QString &jobFilePath)
{
    // The import's own connection goes where the station's went.
    const DatabaseLocation location = m_startFolder.database();
    const DatabaseLogin login = m_startFolder.stationLogin();
    m_jobFilePath = jobFilePath;
    m_sequencer.holdPositions(true);
    emit importStarted();
    m_import.start(location, login, jobFilePath);
}

void JobSelection::finishImport()
{
    emit importEnded();
    // What waited for the import runs once this has ended, also after an
    // error; the order the import ends on takes the place of whatever the
    // operator asked for meanwhile, a place in the job it replaced.
    const auto release = qScopeGuard([this] { m_sequencer.holdPositions(false); });
    // One transaction: on failure the previous job is still stored whole,
    // and nothing on the screen or in the session has changed.
    const ImportedJob imported = m_import.takeResult();
    // The pictures come from the folder of the job file shown.
    m_session.setJobFile(m_jobFilePath);
    m_record.jobImported(m_jobFilePath, int(imported.orders.size()), int(imported.positions));
    m_session.setOrders(imported.orders);
    // Said before the first position moves the stop and prints its sticker.
    if (imported.refusedLabels > 0)
        m_messages.showMessage(refusedLabelsNotice(imported.refusedLabels));
    if (!imported.orders.isEmpty())
        m_sequencer.openOrder(0);
}

void JobSelection::showStoredJob()
{
    // The job file first, as after an import: the orders' arrival shows its
    // name as the title.
    m_session.setJobFile(m_record.storedJobFile());
    m_session.setOrders(readOrderList(m_database));
}

QString JobSelection::progressText(const ImportProgress &progress)
{
    const QString text = progress.stage == ImportProgress::Stage::ReadingFiles
                             ? QStringLiteral("Чтение задания: файл %1 из %2")
                             : QStringLiteral("Загрузка задания: позиция %1 из %2");
    return text.arg(progress.done).arg(progress.total);
}
