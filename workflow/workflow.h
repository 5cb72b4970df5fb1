#pragma once

#include "cycle_monitor.h"
#include "job_selection.h"
#include "manual_controls.h"
#include "order_sequencer.h"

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
    StationTimer &Timer1;
};

// The main window's controls that the workflow drives or listens to.
struct WorkflowControls
{
    QListWidget *ListBox1 = nullptr;
    QListWidget *ListBox2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label_Info = nullptr;
    QLabel *Label_CurrPoz = nullptr;
    QLabel *Label8 = nullptr;
    PictureBox *Image1 = nullptr;
    QWidget *Memo1 = nullptr;
    QAbstractButton *SpeedNext = nullptr;
    QAbstractButton *SpeedProject = nullptr;
    QAbstractButton *SpeedZeros = nullptr;
    QAbstractButton *SpeedButton1 = nullptr;
    QAbstractButton *SpeedButton2 = nullptr;
    QAbstractButton *SpeedButton6 = nullptr;
    QAbstractButton *SpeedButton8 = nullptr;
    QAbstractButton *SpeedButton12 = nullptr;
    QAbstractButton *SpeedButton14 = nullptr;
    QProgressBar *importProgress = nullptr;
};

// The cutting workflow of the main window: order and position sequencing,
// the job button, the cycle monitor on Timer1 and the manual machine buttons.
class Workflow
{
public:
    Workflow(const WorkflowServices &services, const WorkflowControls &controls, JobFileDialog dialog);

    // Connects the operator's clicks and Timer1's ticks to the handlers, each
    // through the handler guard; context ends the connections with it.
    void connectControls(QObject *context);

    OrderSequencer sequencer;
    JobSelection jobs;
    CycleMonitor monitor;
    ManualControls manual;

private:
    OperatorMessages &m_messages;
    StationTimer &m_timer1;
    WorkflowControls m_controls;
};
