#include "app/main_window.h"

#include "app/click_filter.h"
#include "core/handler_guard.h"
#include "core/ini_file.h"
#include "workflow/job_file_dialog.h"
#include "app/kill_process.h"
#include "app/maker_links.h"
#include "core/number_format.h"
#include "workflow/picture_box.h"
#include "database/settings_store.h"
#include "app/station_context.h"
#include "core/station_error.h"
#include "labels/sticker_designer.h"
#include "app/trace_view_feed.h"
#include "app/whole_window_placement.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

MainWindow::MainWindow(StationContext &station, OperatorMessages &messages, JobFileDialog jobFileDialog,
                       QWidget *parent)
    : QWidget(parent), statusReports(station.state, station.settings, station.trace),
      commandChannel(axisLink, station.settings, station.state, pollTimer, station.trace, messages),
      linkSupervisor(axisLink, commandChannel, statusReports, pollTimer, messages),
      stickerReport(station.state, database, stationDatabasePassword(QDir::currentPath()), messages),
      m_station(station), m_messages(messages)
{
    buildLayout();
    connectHandlers(jobFileDialog ? std::move(jobFileDialog) : makeJobFileDialog(this));
    startUp();
    resumeProductionRecord();
}

MainWindow::~MainWindow() = default;

void MainWindow::setSideWindows(QWidget *keypad, QWidget *machineSettings)
{
    m_keypad = keypad;
    m_machineSettings = machineSettings;
}

void MainWindow::connectHandlers(JobFileDialog jobFileDialog)
{
    new TraceViewFeed(m_station.trace, traceView);
    connectGuarded(&axisLink, &AxisLink::packetReceived, this, m_messages,
                   [this](const QString &packet) { statusReports.readPacket(packet); });
    connect(&statusReports, &StatusReports::emergencyNoticeChanged, emergencyStopLabel, &QLabel::setText);
    connect(&statusReports, &StatusReports::stageReceived, stageLabel, &QLabel::setText);

    m_workflow = std::make_unique<Workflow>(
        WorkflowServices{m_station.state, m_station.settings, database, commandChannel, m_station.trace, m_messages,
                         stickerReport, pollTimer, m_station.events},
        WorkflowControls{orderList,      positionList,   targetLength,    sheetLabel,     controllerTraceLine,
                         actualPosition, cycleFlagsLine, positionPicture, traceView,      nextButton,
                         jobButton,      zeroButton,     saveTraceButton, traceButton,    stopUpButton,
                         stopDownButton, sawOnButton,    sawOffButton,    importProgress, orderProgress,
                         orderDoneNotice},
        std::move(jobFileDialog));
    m_workflow->connectControls(this);
    connectLinkIndicator();
    logLinkEvents();

    const auto showSideWindow = [](QWidget *window) {
        if (!window)
            return;
        window->show();
        window->raise();
        window->activateWindow();
    };
    connectGuarded(keypadButton, &QToolButton::clicked, this, m_messages,
                   [this, showSideWindow] { showSideWindow(m_keypad); });
    connectGuarded(settingsButton, &QToolButton::clicked, this, m_messages,
                   [this, showSideWindow] { showSideWindow(m_machineSettings); });
    new ClickFilter(makerLogo, [this] { runGuarded(m_messages, [] { QDesktopServices::openUrl(makerHomePage()); }); });
    new ClickFilter(webAddressLabel,
                    [this] { runGuarded(m_messages, [] { QDesktopServices::openUrl(makerContactPage()); }); });
    connectGuarded(closeButton, &QToolButton::clicked, this, m_messages, [this] { shutDown(); });
}

// The start-up runs while the window is created, before it is shown. An error
// in any step shows one error box and skips the remaining steps; the window
// still opens with what the completed steps set up.
void MainWindow::startUp()
{
    runGuarded(m_messages, [this] {
        StationState &state = m_station.state;
        state.sawOut = true;
        emergencyStopLabel->clear();

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        placeWholeWindow(this, QRect(0, 0, screen.width(), screen.height() - 20));

        state.projectTitle = noProjectTitle();
        state.startDir = QDir::currentPath();

        database.disconnect();
        database.connect(stationDatabaseLocation(state.startDir), stationDatabasePassword(state.startDir));

        LoadStationSettings(database, m_station.settings);
        checkDisplacementTable(database);
        pollTimer.setInterval(m_station.settings.pollIntervalMs);

        axisLink.setPortName(m_station.settings.portName);
        // A port that is not there yet does not stop the start-up: it is
        // opened as soon as it appears.
        linkSupervisor.openAtStartUp();

        setWindowTitle(ReadIniParam(state.startDir, QStringLiteral("MAIN"), QStringLiteral("arm")) + u' ' +
                       windowTitle());
        m_station.settings.iniOffset =
            NumberFormat::parseInt(ReadIniParam(state.startDir, QStringLiteral("MAIN"), QStringLiteral("smeschenie")));

        stickerReport.loadTemplate();
    });
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showProjectTitle();
}

void MainWindow::showProjectTitle()
{
    projectTitle->setText(m_station.state.projectTitle);
}

void MainWindow::shutDown()
{
    m_station.events.write(QStringLiteral("Останов станции кнопкой Close"));
    database.disconnect();
    KillProcessByName(stationImageName());
    QApplication::quit();
    close();
    commandChannel.SendPositioning(QStringLiteral("UPOR0"), axisLink.isOpen());
}

Workflow &MainWindow::workflow()
{
    return *m_workflow;
}

std::function<void(QWidget *)> MainWindow::stickerDesigner()
{
    return [this](QWidget *parent) { openStickerDesigner(stickerReport, parent); };
}
