#include "workflow.h"

#include "handler_guard.h"
#include "operator_selection.h"
#include "station_timer.h"

#include <QAbstractButton>
#include <QListWidget>

Workflow::Workflow(const WorkflowServices &services, const WorkflowControls &controls, JobFileDialog dialog)
    : sequencer(
          services.state, services.settings, services.database, services.channel, services.printer, services.messages,
          SequencingControls{controls.ListBox1, controls.ListBox2, controls.Label1, controls.Label4, controls.Image1}),
      jobs(services.state, services.database, services.trace, services.messages, sequencer, controls.ListBox1,
           std::move(dialog),
           ImportScreen{controls.importProgress,
                        {controls.SpeedProject, controls.SpeedNext, controls.ListBox1, controls.ListBox2}}),
      monitor(
          services.state, services.channel, services.Timer1, services.trace, [this] { sequencer.advanceAfterCut(); },
          MonitorControls{controls.Label_Info, controls.Label_CurrPoz, controls.Label8, controls.Label1,
                          controls.ListBox2}),
      manual(services.state, services.channel, services.trace, controls.Memo1), m_messages(services.messages),
      m_timer1(services.Timer1), m_controls(controls)
{}

void Workflow::connectControls(QObject *context)
{
    const auto onClick = [this, context](QAbstractButton *button, auto handler) {
        connectGuarded(button, &QAbstractButton::clicked, context, m_messages, handler);
    };
    onClick(m_controls.SpeedNext, [this] { sequencer.SpeedNextClick(); });
    onClick(m_controls.SpeedProject, [this] { jobs.SpeedProjectClick(); });
    onClick(m_controls.SpeedZeros, [this] { manual.SpeedZerosClick(); });
    onClick(m_controls.SpeedButton1, [this] { manual.SpeedButton1Click(); });
    onClick(m_controls.SpeedButton2, [this] { manual.SpeedButton2Click(); });
    onClick(m_controls.SpeedButton6, [this] { manual.SpeedButton6Click(); });
    onClick(m_controls.SpeedButton8, [this] { manual.SpeedButton8Click(); });
    onClick(m_controls.SpeedButton12, [this] { manual.SpeedButton12Click(); });
    onClick(m_controls.SpeedButton14, [this] { manual.SpeedButton14Click(); });

    // Only a choice the operator makes starts the list handlers; the
    // sequence selects entries itself without them.
    connectGuarded(new OperatorSelection(m_controls.ListBox1), &OperatorSelection::chosen, context, m_messages,
                   [this] { sequencer.ListBox1Click(); });
    connectGuarded(new OperatorSelection(m_controls.ListBox2), &OperatorSelection::chosen, context, m_messages,
                   [this] { sequencer.ListBox2Click(); });

    connectGuarded(&m_timer1, &StationTimer::timeout, context, m_messages, [this] { monitor.Timer1Timer(); });
}
