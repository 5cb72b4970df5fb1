#pragma once

#include "workflow/cycle_monitor.h"
#include "workflow/job_selection.h"
#include "workflow/manual_controls.h"
#include "workflow/order_sequencer.h"
#include "workflow/production_record.h"

class QAbstractButton;
class QObject;
class QProgressBar;
class QWidget;
class StationTimer;

// What the cutting workflow works with; all of it outlives the workflow.
struct WorkflowServices
{
    StationState &state;
    const StationSettings &settings;
    StationDatabase &database;
    CommandChannel &channel;
    TraceLog &trace;
    OperatorMessages &messages;
    StickerPrinter &printer;
    StationTimer &pollTimer;
    EventLog &events;
};

// The main window's controls that the workflow drives or listens to.
struct WorkflowControls
{
    QListWidget *orderList = nullptr;
    QListWidget *positionList = nullptr;
    QLabel *targetLength = nullptr;
    QLabel *sheetLabel = nullptr;
    QLabel *controllerTraceLine = nullptr;
    QLabel *actualPosition = nullptr;
    QLabel *cycleFlagsLine = nullptr;
    PictureBox *positionPicture = nullptr;
    QWidget *traceView = nullptr;
    QAbstractButton *nextButton = nullptr;
    QAbstractButton *jobButton = nullptr;
    QAbstractButton *zeroButton = nullptr;
    QAbstractButton *saveTraceButton = nullptr;
    QAbstractButton *traceButton = nullptr;
    QAbstractButton *stopUpButton = nullptr;
    QAbstractButton *stopDownButton = nullptr;
    QAbstractButton *sawOnButton = nullptr;
    QAbstractButton *sawOffButton = nullptr;
    QProgressBar *importProgress = nullptr;
    QLabel *orderProgress = nullptr;
    QLabel *orderDoneNotice = nullptr;
};

// The cutting workflow of the main window: order and position sequencing,
// the job button, the cycle monitor on the poll timer and the manual machine buttons.
class Workflow
{
public:
    Workflow(const WorkflowServices &services, const WorkflowControls &controls, JobFileDialog dialog);

    // Connects the operator's clicks and the poll timer's ticks to the handlers, each
    // through the handler guard; context ends the connections with it.
    void connectControls(QObject *context);

    ProductionRecord record;
    OrderSequencer sequencer;
    JobSelection jobs;
    CycleMonitor monitor;
    ManualControls manual;

private:
    OperatorMessages &m_messages;
    StationTimer &m_pollTimer;
    WorkflowControls m_controls;
};
