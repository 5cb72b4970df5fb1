#include "workflow/job_selection.h"

#include "core/ini_file.h"
#include "jobs/job_import.h"
#include "core/operator_messages.h"
#include "workflow/order_sequencer.h"
#include "workflow/position_entries.h"
#include "workflow/production_record.h"
#include "core/station_state.h"

#include <QFileInfo>
#include <QListWidget>

JobSelection::JobSelection(StationState &state, StationDatabase &database, TraceLog &trace, OperatorMessages &messages,
                           OrderSequencer &sequencer, ProductionRecord &record, QListWidget *orderList,
                           JobFileDialog dialog, ImportScreen screen)
    : m_state(state), m_database(database), m_trace(trace), m_messages(messages), m_sequencer(sequencer),
      m_record(record), m_orderList(orderList), m_dialog(std::move(dialog)), m_screen(std::move(screen))
{}

void JobSelection::chooseJobFolder()
{
    m_sequencer.gate().runOrDefer([this] {
        const QString chosen =
            m_dialog(ReadIniParam(m_state.startDir, QStringLiteral("MAIN"), QStringLiteral("patch")));
        // A cancel leaves the stored job and the operator's place in it alone.
        if (chosen.isEmpty())
            return;
        importFolderOf(chosen);
    });
}

void JobSelection::importFolderOf(const QString &jobFilePath)
{
    // One transaction: on failure the previous job is still stored whole,
    // and nothing on the screen or in the state has changed yet.
    ImportedJob imported;
    qsizetype positions = 0;
    {
        ImportOnScreen onScreen(m_sequencer.gate(), m_screen);
        imported = importJobFolder(m_database, m_trace, QFileInfo(jobFilePath).absolutePath(),
                                   [&onScreen, &positions](const ImportProgress &progress) {
                                       if (progress.stage == ImportProgress::Stage::WritingPositions)
                                           positions = progress.total;
                                       onScreen.progressed(progress);
                                   });
    }
    // The pictures come from the folder of the job file shown.
    m_state.jobFilePath = jobFilePath;
    m_record.jobImported(jobFilePath, int(imported.orders.size()), int(positions));

    showOrders(imported.orders);
    if (m_state.orderCount > 0) {
        m_orderList->setCurrentRow(0);
        m_state.currentOrderId = orderIdOf(m_orderList->item(0));
        m_state.currentOrderTag = orderTagOf(m_orderList->item(0));
    }
    // Said before the first position moves the stop and prints its sticker.
    if (imported.refusedLabels > 0)
        m_messages.showMessage(refusedLabelsNotice(imported.refusedLabels));
    m_sequencer.LoadOrderPositions(m_state.currentOrderId);
}

void JobSelection::showStoredJob()
{
    showOrders(readOrderList(m_database));
    m_state.jobFilePath = m_record.storedJobFile();
}

void JobSelection::showOrders(const QList<StoredOrder> &orders)
{
    m_orderList->clear();
    for (const StoredOrder &order : orders)
        m_orderList->addItem(makeOrderItem(order.id, order.name));
    m_state.orderCount = m_orderList->count();
}
