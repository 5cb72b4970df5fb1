#include "app/design_panel.h"
#include "core/handler_guard.h"
#include "app/main_window.h"
#include "app/shift_report_window.h"
#include "app/station_context.h"

#include <QLabel>

#include <memory>

// Between the saw buttons and the emergency-stop notice, where the design
// draws nothing.
void MainWindow::buildRecordLayout(DesignPanel *rightColumn)
{
    QFont progressFont = font();
    progressFont.setPixelSize(16);
    progressFont.setBold(true);
    orderProgress = rightColumn->place(new QLabel, QStringLiteral("orderProgress"), QRect(5, 440, 216, 20));
    orderProgress->setFont(progressFont);
    orderDoneNotice = rightColumn->place(new QLabel, QStringLiteral("orderDoneNotice"), QRect(5, 461, 216, 20));
}

// The link lost and back go to the event log once each; the loss's reason
// is in the logged message box that reports it.
void MainWindow::logLinkEvents()
{
    using LinkState = LinkSupervisor::LinkState;
    auto lost = std::make_shared<bool>(false);
    EventLog &events = m_station.events;
    connect(&linkSupervisor, &LinkSupervisor::changed, this, [this, &events, lost] {
        const LinkState now = linkSupervisor.state();
        if (now == LinkState::Lost && !*lost) {
            *lost = true;
            events.write(QStringLiteral("Связь с контроллером потеряна"));
        } else if (now == LinkState::Answering && *lost) {
            *lost = false;
            events.write(QStringLiteral("Связь с контроллером восстановлена"));
        }
    });
}

// After a restart the stored orders are listed again, with nothing sent:
// the operator chooses where to go on.
void MainWindow::resumeProductionRecord()
{
    if (!database.isConnected())
        return;
    m_workflow->record.prepare();
    runGuarded(m_messages, [this] { m_workflow->jobs.showStoredJob(); });
}

std::function<void(QWidget *)> MainWindow::shiftReport()
{
    return [this](QWidget *parent) { openShiftReport(database, m_messages, parent); };
}
