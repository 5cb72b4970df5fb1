#pragma once

#include "workflow/cycle_monitor.h"
#include "workflow/job_selection.h"
#include "workflow/manual_controls.h"
#include "workflow/order_sequencer.h"
#include "workflow/order_session.h"
#include "workflow/production_record.h"

class CommandChannel;
class CommandScheduler;
class CutRecordWriter;
class EventLog;
class OperatorMessages;
class StartFolder;
class StationDatabase;
class StatusReports;
class StickerPrinter;
class TraceLog;
struct StationSettings;

// What the cutting workflow works with; all of it outlives the workflow.
struct WorkflowServices
{
    const StationSettings &settings;
    const StartFolder &startFolder;
    StationDatabase &database;
    CutRecordWriter &cutWriter;
    CommandChannel &channel;
    const StatusReports &reports;
    CommandScheduler &scheduler;
    StickerPrinter &printer;
    TraceLog &trace;
    EventLog &events;
    OperatorMessages &messages;
};

// The cutting workflow: where the line is (the order session), order and
// position sequencing, the job button, the cycle monitor on the poll timer,
// the manual machine buttons and the production record. No widgets: the
// main window renders the session and hands the operator's requests here.
class Workflow
{
public:
    Workflow(const WorkflowServices &services, JobFileDialog dialog);

    OrderSession session;
    ProductionRecord record;
    OrderSequencer sequencer;
    JobSelection jobs;
    CycleMonitor monitor;
    ManualControls manual;

    // The operator's Next button.
    void nextPressed();
};
