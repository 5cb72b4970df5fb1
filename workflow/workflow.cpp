#include "workflow/workflow.h"

#include "core/handler_guard.h"
#include "workflow/operator_selection.h"
#include "core/station_timer.h"

#include <QAbstractButton>
#include <QListWidget>

Workflow::Workflow(const WorkflowServices &services, const WorkflowControls &controls, JobFileDialog dialog)
    : record(services.state, services.database, services.trace, services.messages, services.events,
             RecordControls{controls.positionList, controls.orderProgress, controls.orderDoneNotice}),
      sequencer(services.state, services.settings, services.database, services.channel, services.printer,
                services.messages, record,
                SequencingControls{controls.orderList, controls.positionList, controls.targetLength,
                                   controls.sheetLabel, controls.positionPicture}),
      jobs(services.state, services.database, services.trace, services.messages, sequencer, record, controls.orderList,
           std::move(dialog),
           ImportScreen{controls.importProgress,
                        {controls.jobButton, controls.nextButton, controls.orderList, controls.positionList}}),
      monitor(
          services.state, services.channel, services.pollTimer, services.trace, record,
          [this] { sequencer.advanceAfterCut(); },
          MonitorControls{controls.controllerTraceLine, controls.actualPosition, controls.cycleFlagsLine,
                          controls.targetLength, controls.positionList}),
      manual(services.state, services.channel, services.trace, controls.traceView), m_messages(services.messages),
      m_pollTimer(services.pollTimer), m_controls(controls)
{}

void Workflow::connectControls(QObject *context)
{
    const auto onClick = [this, context](QAbstractButton *button, auto handler) {
        connectGuarded(button, &QAbstractButton::clicked, context, m_messages, handler);
    };
    onClick(m_controls.nextButton, [this] {
        monitor.nextPressed();
        sequencer.stepToNextPosition();
    });
    onClick(m_controls.jobButton, [this] { jobs.chooseJobFolder(); });
    onClick(m_controls.zeroButton, [this] { manual.zeroAndHome(); });
    onClick(m_controls.saveTraceButton, [this] { manual.saveTrace(); });
    onClick(m_controls.traceButton, [this] { manual.showOrHideTrace(); });
    onClick(m_controls.stopUpButton, [this] { manual.raiseStop(); });
    onClick(m_controls.stopDownButton, [this] { manual.lowerStopByHand(); });
    onClick(m_controls.sawOnButton, [this] { manual.sawOn(); });
    onClick(m_controls.sawOffButton, [this] { manual.sawOff(); });

    // Only a choice the operator makes starts the list handlers; the
    // sequence selects entries itself without them.
    connectGuarded(new OperatorSelection(m_controls.orderList), &OperatorSelection::chosen, context, m_messages,
                   [this] { sequencer.openChosenOrder(); });
    connectGuarded(new OperatorSelection(m_controls.positionList), &OperatorSelection::chosen, context, m_messages,
                   [this] { sequencer.goToChosenPosition(); });

    connectGuarded(&m_pollTimer, &StationTimer::timeout, context, m_messages, [this] { monitor.pollTick(); });
}
