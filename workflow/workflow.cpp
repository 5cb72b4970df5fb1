/*
 * Joins the parts of the cutting workflow to each other and to the station's services. Each poll
 * from the scheduler then drives the cycle monitor.
 */
#include "workflow/workflow.h"

#include "controller/command_scheduler.h"
#include "core/handler_guard.h"

// Members are built in the order the header declares them, and later ones take references to
// earlier ones, so session must stay first and record ahead of sequencer.
Workflow::Workflow(const WorkflowServices &services, JobFileDialog dialog)
    : record(session, services.database, services.cutWriter, services.reports, services.startFolder, services.trace,
             services.events),
      sequencer(session, services.settings, services.database, services.channel, services.reports, services.printer,
                record),
      jobs(session, services.startFolder, services.database, services.trace, services.messages, sequencer, record,
           std::move(dialog)),
      monitor(session, sequencer, services.channel, services.reports, record, services.trace),
      manual(services.channel, services.startFolder, services.trace)
{
    connectGuarded(&services.scheduler, &CommandScheduler::pollDue, &monitor, services.messages,
                   [this] { monitor.pollTick(); });
}

void Workflow::nextPressed()
{
    // The monitor hears of the press before the sequencer steps on.
    monitor.nextPressed();
    sequencer.stepToNextPosition();
}
