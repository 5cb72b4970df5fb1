#pragma once

#include "command_channel.h"
#include "serial_port_link.h"
#include "station_database.h"
#include "station_timer.h"
#include "status_reports.h"
#include "sticker_report.h"
#include "workflow.h"

#include <QWidget>

#include <functional>
#include <memory>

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
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    // jobFileDialog stands in for the job button's file dialog (scripted
    // runs and tests); by default the operator picks a file.
    TForm1(StationContext &station, OperatorMessages &messages, JobFileDialog jobFileDialog = {},
           QWidget *parent = nullptr);
    ~TForm1() override;

    // Top strip.
    QLabel *Logo1 = nullptr;
    QLabel *Label14 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label_Info = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label7 = nullptr;
    QProgressBar *importProgress = nullptr; // shown while a job is imported
    // Client area.
    QListWidget *ListBox1 = nullptr;
    QListWidget *ListBox2 = nullptr;
    PictureBox *Image1 = nullptr;
    // Bottom strip.
    QToolButton *SpeedNext = nullptr;
    QToolButton *ButtonHand = nullptr;
    QToolButton *SpeedProject = nullptr;
    QToolButton *SpeedZeros = nullptr;
    QToolButton *SpeedSetting = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label2 = nullptr;
    QToolButton *BitClose = nullptr;
    // Right column.
    QLabel *Label1 = nullptr;
    QLabel *Label_CurrPoz = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QToolButton *SpeedButton8 = nullptr;
    QToolButton *SpeedButton14 = nullptr;
    QToolButton *SpeedButton12 = nullptr;
    QLabel *Label6 = nullptr;

    // Components without a screen area.
    StationDatabase IBDatabase1;
    StationTimer Timer1{100, true};
    StationTimer Timer2{7000, false};
    StationTimer InputSensor{1000, true};
    SerialPortLink ComPort;
    StatusReports ComDataPacket1;
    CommandChannel Channel;
    StickerReport frxReport1;

    // Windows shown by the bottom buttons; set by the program entry once
    // they exist (they are created after the main window).
    void setSideWindows(QWidget *klaviatura, QWidget *configureMachine);

    void BitCloseClick();

    // The cutting workflow behind the lists, Next and the machine buttons.
    Workflow &workflow();

    // Opens the sticker designer on this window's report, modal over parent.
    std::function<void(QWidget *)> stickerDesigner();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void FormCreate();
    void FormShow();
    void connectHandlers(JobFileDialog jobFileDialog);

    StationContext &m_station;
    OperatorMessages &m_messages;
    std::unique_ptr<Workflow> m_workflow;
    QWidget *m_klaviatura = nullptr;
    QWidget *m_configureMachine = nullptr;
};
