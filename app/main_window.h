#pragma once

#include "controller/command_channel.h"
#include "controller/link_supervisor.h"
#include "controller/serial_port_link.h"
#include "database/station_database.h"
#include "core/station_timer.h"
#include "controller/status_reports.h"
#include "labels/sticker_report.h"
#include "workflow/workflow.h"

#include <QWidget>

#include <functional>
#include <memory>

class DesignPanel;
class OperatorMessages;
class PictureBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
struct StationContext;

// The main window: the station's controls, laid out as the operators know
// them, and the start-up that runs while it is created. The handlers wire
// the controls to the station's logic.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    // jobFileDialog stands in for the job button's file dialog (scripted
    // runs and tests); by default the operator picks a file.
    MainWindow(StationContext &station, OperatorMessages &messages, JobFileDialog jobFileDialog = {},
               QWidget *parent = nullptr);
    ~MainWindow() override;

    // Top strip.
    QLabel *makerLogo = nullptr;
    QLabel *projectCaption = nullptr;
    QLabel *projectTitle = nullptr;
    QLabel *controllerTraceLine = nullptr;
    QLabel *versionLabel = nullptr;
    QLabel *cycleFlagsLine = nullptr;
    QLabel *stageLabel = nullptr;
    QProgressBar *importProgress = nullptr; // shown while a job is imported
    // Client area.
    QListWidget *orderList = nullptr;
    QListWidget *positionList = nullptr;
    PictureBox *positionPicture = nullptr;
    // Bottom strip.
    QToolButton *nextButton = nullptr;
    QToolButton *keypadButton = nullptr;
    QToolButton *jobButton = nullptr;
    QToolButton *zeroButton = nullptr;
    QToolButton *settingsButton = nullptr;
    QLabel *sheetLabel = nullptr;
    QLabel *webAddressLabel = nullptr;
    QToolButton *closeButton = nullptr;
    // Right column.
    QLabel *targetLength = nullptr;
    QLabel *actualPosition = nullptr;
    QPlainTextEdit *traceView = nullptr;
    QToolButton *saveTraceButton = nullptr;
    QToolButton *traceButton = nullptr;
    QToolButton *stopUpButton = nullptr;
    QToolButton *stopDownButton = nullptr;
    QToolButton *sawOffButton = nullptr;
    QToolButton *sawOnButton = nullptr;
    QLabel *emergencyStopLabel = nullptr;
    QLabel *linkIndicator = nullptr;   // the line to the controller
    QLabel *orderProgress = nullptr;   // how much of the chosen order is cut
    QLabel *orderDoneNotice = nullptr; // says when the chosen order is all cut

    // Components without a screen area.
    StationDatabase database;
    StationTimer pollTimer{100, true};
    // Ticks drive nothing; it exists because the settings window's TestMode
    // box switches it, and the box shows whether it runs.
    StationTimer testModeTimer{7000, false};
    SerialPortLink axisLink;
    StatusReports statusReports;
    CommandChannel commandChannel;
    LinkSupervisor linkSupervisor;
    StickerReport stickerReport;

    // Windows shown by the bottom buttons; set by the program entry once
    // they exist (they are created after the main window).
    void setSideWindows(QWidget *keypad, QWidget *machineSettings);

    void shutDown();

    // The cutting workflow behind the lists, Next and the machine buttons.
    Workflow &workflow();

    // Opens the sticker designer on this window's report, modal over parent.
    std::function<void(QWidget *)> stickerDesigner();
    // Opens the shift report of the cut record, modal over parent.
    std::function<void(QWidget *)> shiftReport();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void startUp();
    void showProjectTitle();
    void connectHandlers(JobFileDialog jobFileDialog);
    // The link indicator, the greyed figures and the cycle monitor's hold
    // while the controller is not answering.
    void connectLinkIndicator();
    // The production record's part of the window (main_window_record.cpp).
    void buildRecordLayout(DesignPanel *rightColumn);
    void logLinkEvents();
    void resumeProductionRecord();

    StationContext &m_station;
    OperatorMessages &m_messages;
    std::unique_ptr<Workflow> m_workflow;
    QWidget *m_keypad = nullptr;
    QWidget *m_machineSettings = nullptr;
};
