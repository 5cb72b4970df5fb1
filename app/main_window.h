#pragma once

#include "app/main_window_look.h"

#include <QWidget>

#include <functional>

class AlignedFigure;
class CommandButton;
class CommandChannel;
class DatabaseSupervisor;
class FailureNotice;
class LinkSupervisor;
class NextStepLine;
class OperatorMessages;
class PictureBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QScrollArea;
class QToolButton;
class StationDatabase;
class StatusReports;
class TraceLog;
class Workflow;
struct CycleDisplay;

// The main window: the station's controls, laid out as the operators know
// them. A view: it renders the order session, the cycle monitor's figures,
// the link and the record, and hands each click to the workflow through the
// handler guard. Tests find its controls by object name.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    // The window alone, with its title and design size; its controls come
    // with buildControls().
    MainWindow(Workflow &workflow, const StatusReports &reports, const LinkSupervisor &link, FailureNotice &notice,
               TraceLog &trace, OperatorMessages &messages, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Makes the controls and wires them to the workflow, once; they show
    // what the workflow and the link hold at that moment. Making them (fonts,
    // pictures, layout) is most of the station's own start-up work, so the
    // station does it while its start-up download waits on the controller.
    void buildControls();
    bool hasControls() const { return m_scrollArea != nullptr; }

    // Windows shown by the bottom buttons, made when first asked for.
    void setSideWindows(std::function<QWidget *()> keypad, std::function<QWidget *()> machineSettings);
    // Shows what the axis was last told (stop, saw, a length by hand, homing).
    void showCommanded(CommandChannel &channel);
    // Shows whether the station works with its database.
    void showDatabase(const StationDatabase &database, const DatabaseSupervisor &supervisor);
    // Whether the logo and the web address open the maker's pages: a
    // browser over the station is for a desk, not for a line that runs.
    void openWebLinks(bool open);

signals:
    // The Close button.
    void closeRequested();
    // The "Бой" button: the operator marks a piece broken.
    void breakageRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLayout();
    QWidget *buildTopStrip();
    QWidget *buildClientArea();
    QWidget *buildRightColumn();
    QWidget *buildBottomStrip();
    // The production record's part of the right column (main_window_record.cpp).
    QWidget *buildRecordLines();
    void fitToWindow();
    void showProjectTitle();
    void connectWorkflow();
    void connectButtons();
    void connectRecord();
    void showCycle(const CycleDisplay &display);
    void showImport(bool running);
    void showMachineState();

    Workflow &m_workflow;
    const StatusReports &m_reports;
    const LinkSupervisor &m_link;
    FailureNotice &m_notice;
    TraceLog &m_trace;
    OperatorMessages &m_messages;
    std::function<QWidget *()> m_keypad;
    std::function<QWidget *()> m_machineSettings;
    const CommandChannel *m_channel = nullptr;
    MainWindowLook m_look;
    // Scrolls the controls on a screen smaller than the station needs, the
    // notice above it saying so.
    QScrollArea *m_scrollArea = nullptr;
    QLabel *m_screenTooSmallNotice = nullptr;

    // Top strip.
    QLabel *m_makerLogo = nullptr;
    QLabel *m_projectCaption = nullptr;
    QLabel *m_projectTitle = nullptr;
    QLabel *m_controllerTraceLine = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_cycleFlagsLine = nullptr;
    QLabel *m_stageLabel = nullptr;
    QProgressBar *m_importProgress = nullptr; // shown while a job is imported
    // Client area.
    QListWidget *m_orderList = nullptr;
    QListWidget *m_positionList = nullptr;
    PictureBox *m_positionPicture = nullptr;
    QLabel *m_nextStepLine = nullptr; // what to do next, over the picture's foot
    NextStepLine *m_nextStep = nullptr;
    // Bottom strip.
    QToolButton *m_nextButton = nullptr;
    QToolButton *m_keypadButton = nullptr;
    QToolButton *m_jobButton = nullptr;
    QToolButton *m_zeroButton = nullptr;
    QToolButton *m_settingsButton = nullptr;
    QLabel *m_sheetLabel = nullptr;
    QLabel *m_webAddressLabel = nullptr;
    bool m_webLinksOpen = true;
    QToolButton *m_breakButton = nullptr;
    CommandButton *m_closeButton = nullptr;
    // Right column.
    QLabel *m_targetCaption = nullptr;
    AlignedFigure *m_targetLength = nullptr;
    QLabel *m_actualCaption = nullptr;
    AlignedFigure *m_actualPosition = nullptr;
    QPlainTextEdit *m_traceView = nullptr;
    QToolButton *m_saveTraceButton = nullptr;
    QToolButton *m_traceButton = nullptr;
    CommandButton *m_stopUpButton = nullptr;
    CommandButton *m_stopDownButton = nullptr;
    CommandButton *m_sawOffButton = nullptr;
    CommandButton *m_sawOnButton = nullptr;
    QLabel *m_stopStateLine = nullptr;    // the stop as last switched
    QLabel *m_sawStateLine = nullptr;     // the saw as last switched
    QLabel *m_machineStateLine = nullptr; // a length by hand, the homing
    QLabel *m_emergencyStopLabel = nullptr;
    QLabel *m_linkIndicator = nullptr;  // the line to the controller
    QLabel *m_linkReportTime = nullptr; // the time of its last report
    QLabel *m_databaseIndicator = nullptr;
    QLabel *m_orderProgress = nullptr;   // how much of the chosen order is cut
    QLabel *m_orderDoneNotice = nullptr; // says when the chosen order is all cut
};
