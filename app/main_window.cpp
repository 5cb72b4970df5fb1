#include "main_window.h"

#include "click_filter.h"
#include "handler_guard.h"
#include "ini_file.h"
#include "job_file_dialog.h"
#include "kill_process.h"
#include "maker_links.h"
#include "number_format.h"
#include "picture_box.h"
#include "settings_store.h"
#include "station_context.h"
#include "station_error.h"
#include "station_password.h"
#include "sticker_designer.h"
#include "whole_window_placement.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

TForm1::TForm1(StationContext &station, OperatorMessages &messages, JobFileDialog jobFileDialog, QWidget *parent)
    : QWidget(parent), ComDataPacket1(station.state, station.settings, station.trace),
      Channel(ComPort, station.settings, station.state, Timer1, station.trace, messages),
      frxReport1(station.state, IBDatabase1, stationDatabasePassword(QDir::currentPath()), messages),
      m_station(station), m_messages(messages)
{
    buildLayout();
    connectHandlers(jobFileDialog ? std::move(jobFileDialog) : makeJobFileDialog(this));
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::setSideWindows(QWidget *klaviatura, QWidget *configureMachine)
{
    m_klaviatura = klaviatura;
    m_configureMachine = configureMachine;
}

void TForm1::connectHandlers(JobFileDialog jobFileDialog)
{
    connect(&m_station.trace, &TraceLog::lineAppended, Memo1, &QPlainTextEdit::appendPlainText);
    connectGuarded(&ComPort, &AxisLink::packetReceived, this, m_messages,
                   [this](const QString &packet) { ComDataPacket1.ComDataPacket1Packet(packet); });
    connectGuarded(&ComPort, &AxisLink::linkLost, this, m_messages,
                   [](const QString &reason) { throw StationError(reason); });
    connect(&ComDataPacket1, &StatusReports::emergencyNoticeChanged, Label6, &QLabel::setText);
    connect(&ComDataPacket1, &StatusReports::stageReceived, Label7, &QLabel::setText);

    m_workflow = std::make_unique<Workflow>(
        WorkflowServices{m_station.state, m_station.settings, IBDatabase1, Channel, m_station.trace, m_messages,
                         frxReport1, Timer1},
        WorkflowControls{ListBox1, ListBox2, Label1, Label4, Label_Info, Label_CurrPoz, Label8, Image1, Memo1,
                         SpeedNext, SpeedProject, SpeedZeros, SpeedButton1, SpeedButton2, SpeedButton6, SpeedButton8,
                         SpeedButton12, SpeedButton14, importProgress},
        std::move(jobFileDialog));
    m_workflow->connectControls(this);

    const auto showSideWindow = [](QWidget *window) {
        if (!window)
            return;
        window->show();
        window->raise();
        window->activateWindow();
    };
    connectGuarded(ButtonHand, &QToolButton::clicked, this, m_messages,
                   [this, showSideWindow] { showSideWindow(m_klaviatura); });
    connectGuarded(SpeedSetting, &QToolButton::clicked, this, m_messages,
                   [this, showSideWindow] { showSideWindow(m_configureMachine); });
    new ClickFilter(Logo1, [this] { runGuarded(m_messages, [] { QDesktopServices::openUrl(makerHomePage()); }); });
    new ClickFilter(Label2, [this] { runGuarded(m_messages, [] { QDesktopServices::openUrl(makerContactPage()); }); });
    connectGuarded(BitClose, &QToolButton::clicked, this, m_messages, [this] { BitCloseClick(); });
}

// The start-up runs while the window is created, before it is shown. An error
// in any step shows one error box and skips the remaining steps; the window
// still opens with what the completed steps set up.
void TForm1::FormCreate()
{
    runGuarded(m_messages, [this] {
        StationState &state = m_station.state;
        state.SawOutFlag = 1;
        Label6->clear();

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        placeWholeWindow(this, QRect(0, 0, screen.width(), screen.height() - 20));

        state.ProjectTitle = noProjectTitle();
        state.StartDir = QDir::currentPath();

        IBDatabase1.disconnect();
        IBDatabase1.connect(QDir(state.StartDir).filePath(QStringLiteral("KV.GDB")),
                            stationDatabasePassword(state.StartDir));

        LoadStationSettings(IBDatabase1, m_station.settings);
        LoadDisplacementTable(IBDatabase1, m_station.displacement);
        Timer1.setInterval(m_station.settings.INTERVAL);

        ComPort.setPortName(m_station.settings.COMPORT);
        ComPort.open();
        Timer1.setEnabled(false);
        Channel.sendStartupDownload();

        setWindowTitle(ReadIniParam(state.StartDir, QStringLiteral("MAIN"), QStringLiteral("arm")) + u' ' +
                       windowTitle());
        m_station.settings.smeschenie =
            NumberFormat::parseInt(ReadIniParam(state.StartDir, QStringLiteral("MAIN"), QStringLiteral("smeschenie")));

        frxReport1.loadTemplate();
    });
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TForm1::FormShow()
{
    Label13->setText(m_station.state.ProjectTitle);
}

void TForm1::BitCloseClick()
{
    IBDatabase1.disconnect();
    KillProcessByName(stationImageName());
    QApplication::quit();
    close();
    Channel.SendPositioning(QStringLiteral("UPOR0"), ComPort.isOpen());
}

Workflow &TForm1::workflow()
{
    return *m_workflow;
}

std::function<void(QWidget *)> TForm1::stickerDesigner()
{
    return [this](QWidget *parent) { openStickerDesigner(frxReport1, parent); };
}
