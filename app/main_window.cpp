#include "app/main_window.h"

#include "app/click_filter.h"
#include "app/database_indicator.h"
#include "app/link_indicator.h"
#include "app/main_window_buttons.h"
#include "app/main_window_figures.h"
#include "app/maker_links.h"
#include "app/next_step_line.h"
#include "app/picture_box.h"
#include "app/session_lists.h"
#include "app/trace_view_feed.h"
#include "controller/command_channel.h"
#include "controller/link_supervisor.h"
#include "controller/status_reports.h"
#include "core/handler_guard.h"
#include "core/number_format.h"
#include "workflow/workflow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>

namespace {

// The project title while no job is loaded.
QString noProjectTitle()
{
    return QStringLiteral("Проект не выбран!!!");
}

// Sets a text only when it changes: each change repaints the label and is
// an event for assistive tools.
void showText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

MainWindow::MainWindow(Workflow &workflow, const StatusReports &reports, const LinkSupervisor &link,
                       FailureNotice &notice, TraceLog &trace, OperatorMessages &messages, QWidget *parent)
    : QWidget(parent), m_workflow(workflow), m_reports(reports), m_link(link), m_notice(notice), m_trace(trace),
      m_messages(messages)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Varmet"));
    resize(1128, 687);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls()
{
    if (hasControls())
        return;
    buildLayout();
    m_emergencyStopLabel->clear();
    connectWorkflow();
    connectButtons();
    connectRecord();
}

void MainWindow::setSideWindows(std::function<QWidget *()> keypad, std::function<QWidget *()> machineSettings)
{
    m_keypad = std::move(keypad);
    m_machineSettings = std::move(machineSettings);
}

void MainWindow::showCommanded(CommandChannel &channel)
{
    m_channel = &channel;
    channel.onCommandedChange([this] { showMachineState(); });
    connect(&m_workflow.session, &OrderSession::shownTargetChanged, this, &MainWindow::showMachineState);
    showMachineState();
}

void MainWindow::showDatabase(const StationDatabase &database, const DatabaseSupervisor &supervisor)
{
    new DatabaseIndicator(database, supervisor, m_databaseIndicator, this);
}

// The state the operator set by hand holds until something else is sent, so
// it stays on screen until then: the stop and the saw as last switched, a
// length typed on the keypad until the next length goes out, and the homing
// after "0".
void MainWindow::showMachineState()
{
    const CommandChannel::Commanded &axis = m_channel->commanded();
    QStringList lines;
    if (axis.homing)
        lines << QStringLiteral("Выход в ноль");
    if (axis.targetMm && axis.targetByHand)
        lines << QStringLiteral("Вручную: ") + NumberFormat::general(*axis.targetMm) + QStringLiteral(" мм");
    showText(m_machineStateLine, lines.join(u'\n'));
    // Unknown until first switched: no word and neither button marked.
    showText(m_stopStateLine, !axis.stopUp   ? QString()
                              : *axis.stopUp ? QStringLiteral("Упор поднят")
                                             : QStringLiteral("Упор опущен"));
    showText(m_sawStateLine, !axis.sawOn   ? QString()
                             : *axis.sawOn ? QStringLiteral("Пила включена")
                                           : QStringLiteral("Пила выключена"));
    m_stopUpButton->setHolds(axis.stopUp == true);
    m_stopDownButton->setHolds(axis.stopUp == false);
    m_sawOnButton->setHolds(axis.sawOn == true);
    m_sawOffButton->setHolds(axis.sawOn == false);
}

void MainWindow::connectWorkflow()
{
    new TraceViewFeed(m_trace, m_traceView);
    new SessionLists(m_workflow.session, m_workflow.sequencer, m_orderList, m_positionList, m_messages, this);
    connect(&m_workflow.session, &OrderSession::shownTargetChanged, this,
            [this](long double mm) { m_targetLength->setText(NumberFormat::general(mm)); });
    connect(&m_workflow.session, &OrderSession::ordersChanged, this, &MainWindow::showProjectTitle);
    connect(&m_workflow.sequencer, &OrderSequencer::sheetChanged, m_sheetLabel, &QLabel::setText);
    connect(&m_workflow.sequencer, &OrderSequencer::pictureChanged, m_positionPicture, &PictureBox::setPicture);
    connect(&m_workflow.sequencer, &OrderSequencer::pictureWithdrawn, m_positionPicture, &PictureBox::withdraw);
    connect(&m_workflow.monitor, &CycleMonitor::displayChanged, this, &MainWindow::showCycle);
    connect(&m_reports, &StatusReports::emergencyNoticeChanged, m_emergencyStopLabel, &QLabel::setText);
    connect(&m_reports, &StatusReports::stageReceived, m_stageLabel, &QLabel::setText);
    connect(&m_workflow.jobs, &JobSelection::importStarted, this, [this] { showImport(true); });
    connect(&m_workflow.jobs, &JobSelection::importEnded, this, [this] { showImport(false); });
    connect(&m_workflow.jobs, &JobSelection::importProgressed, this, [this](const QString &text, int done, int total) {
        m_importProgress->setRange(0, total);
        m_importProgress->setValue(done);
        m_importProgress->setFormat(text);
    });
    m_nextStep = new NextStepLine(m_workflow, m_link, m_nextStepLine, this);
    new LinkIndicator(m_link, m_linkIndicator, m_linkReportTime,
                      {m_actualPosition, m_controllerTraceLine, m_cycleFlagsLine}, this);
}

void MainWindow::connectButtons()
{
    const auto onClick = [this](QToolButton *button, auto handler) {
        connectGuarded(button, &QToolButton::clicked, this, m_messages, handler);
    };
    Workflow &workflow = m_workflow;
    onClick(m_nextButton, [&workflow] { workflow.nextPressed(); });
    onClick(m_jobButton, [&workflow] { workflow.jobs.chooseJobFolder(); });
    onClick(m_zeroButton, [&workflow] { workflow.manual.zeroAndHome(); });
    onClick(m_saveTraceButton, [&workflow] { workflow.manual.saveTrace(); });
    onClick(m_traceButton, [this] { m_traceView->setHidden(!m_traceView->isHidden()); });
    onClick(m_stopUpButton, [&workflow] { workflow.manual.raiseStop(); });
    onClick(m_stopDownButton, [&workflow] { workflow.manual.lowerStopByHand(); });
    onClick(m_sawOnButton, [&workflow] { workflow.manual.sawOn(); });
    onClick(m_sawOffButton, [&workflow] { workflow.manual.sawOff(); });
    onClick(m_breakButton, [this] { emit breakageRequested(); });

    const auto showSideWindow = [](const std::function<QWidget *()> &make) {
        if (!make)
            return;
        QWidget *window = make();
        window->show();
        window->raise();
        window->activateWindow();
    };
    onClick(m_keypadButton, [this, showSideWindow] { showSideWindow(m_keypad); });
    onClick(m_settingsButton, [this, showSideWindow] { showSideWindow(m_machineSettings); });
    const auto opening = [this](const QUrl &page) {
        return [this, page] {
            if (m_webLinksOpen)
                runGuarded(m_messages, [&page] { QDesktopServices::openUrl(page); });
        };
    };
    new ClickFilter(m_makerLogo, opening(makerHomePage()));
    new ClickFilter(m_webAddressLabel, opening(makerContactPage()));
    onClick(m_closeButton, [this] { emit closeRequested(); });
}

void MainWindow::showCycle(const CycleDisplay &display)
{
    showText(m_controllerTraceLine, display.controllerLine);
    // The station's one number format on screen: "," as in the target.
    showText(m_actualPosition, NumberFormat::fixed(m_reports.status().positionTenths / 10.0L, 1));
    showText(m_cycleFlagsLine, display.flagsLine);
    QPalette palette = m_actualPosition->palette();
    palette.setColor(QPalette::WindowText, display.awayFromTarget
                                               ? QColor(Qt::red)
                                               : QApplication::palette(m_actualPosition).color(QPalette::WindowText));
    m_actualPosition->setPalette(palette);
}

// While a job is imported the controls that would start a position run or a
// second import are held: a click there is dropped, not acted on with
// entries of a list about to change.
void MainWindow::showImport(bool running)
{
    for (QWidget *control : {static_cast<QWidget *>(m_jobButton), static_cast<QWidget *>(m_nextButton),
                             static_cast<QWidget *>(m_orderList), static_cast<QWidget *>(m_positionList)})
        control->setEnabled(!running);
    m_importProgress->setRange(0, 0);
    m_importProgress->setVisible(running);
}

void MainWindow::showEvent(QShowEvent *event)
{
    // Shown before the start-up got to make the controls (no download ran):
    // they are made now, so the window never shows empty.
    buildControls();
    QWidget::showEvent(event);
    showProjectTitle();
}

// The loaded job's name: the folder of the job file, as the optimiser named
// the job; the warning only while no job is loaded.
void MainWindow::showProjectTitle()
{
    const QString jobFile = m_workflow.session.jobFile();
    const bool loaded = !m_workflow.session.orders().isEmpty() && !jobFile.isEmpty();
    showText(m_projectTitle, loaded ? QFileInfo(jobFile).absoluteDir().dirName() : noProjectTitle());
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A window placed before its controls are made is fitted when they are.
    if (hasControls())
        fitToWindow();
}

// Controls and figures grow with the window; a window smaller than the
// controls need scrolls, and the notice over it says what the station needs.
void MainWindow::fitToWindow()
{
    m_look.apply(size());
    // Rows and a scroll bar a gloved finger can pick; a long entry grows
    // over more lines.
    const QString rows = QStringLiteral("QListWidget::item { min-height: %1px; } QScrollBar:vertical { width: %1px; }")
                             .arg(std::lround(MainWindowLook::TouchSize * m_look.scale()));
    for (QListWidget *list : {m_orderList, m_positionList}) {
        if (list->styleSheet() != rows)
            list->setStyleSheet(rows);
    }
    const QString scrollBars =
        QStringLiteral("QScrollBar:vertical { width: %1px; } QScrollBar:horizontal { height: %1px; }")
            .arg(std::lround(MainWindowLook::TouchSize * m_look.scale()));
    if (m_scrollArea->styleSheet() != scrollBars)
        m_scrollArea->setStyleSheet(scrollBars);
    const int digits = MainWindowLook::figureDigitHeight(size());
    m_targetLength->setDigitHeight(digits);
    m_actualPosition->setDigitHeight(digits);
    // The machine's state is read from as far as the figures: capitals at
    // least a third of the digits as drawn.
    const int drawnDigit = QFontMetrics(m_targetLength->font()).tightBoundingRect(QStringLiteral("0")).height();
    const int capitals = (drawnDigit + 2) / 3;
    for (QLabel *line : {m_linkIndicator, m_databaseIndicator, m_stopStateLine, m_sawStateLine})
        sizeStateLine(line, capitals);
    setCapitalHeight(m_nextStepLine, capitals);
    m_nextStep->place();
    // The link's column is as wide as its longest words: they never wrap.
    const QFontMetrics stateMetrics(m_linkIndicator->font());
    int widest = 0;
    for (const auto state : {LinkSupervisor::LinkState::NoPort, LinkSupervisor::LinkState::WaitingForReport,
                             LinkSupervisor::LinkState::Answering, LinkSupervisor::LinkState::Lost})
        widest = std::max(widest, stateMetrics.horizontalAdvance(LinkIndicator::text(state)));
    for (const bool answering : {false, true})
        widest = std::max(widest, stateMetrics.horizontalAdvance(DatabaseIndicator::text(answering)));
    m_linkIndicator->setMinimumWidth(widest + stateMetrics.horizontalAdvance(u'0'));
    // The time's place is that of the widest time: its first report moves nothing.
    const QFontMetrics timeMetrics(m_linkReportTime->font());
    m_linkReportTime->setFixedWidth(timeMetrics.horizontalAdvance(LinkIndicator::reportTimeText(QTime(0, 0))) +
                                    timeMetrics.horizontalAdvance(u'0'));
    const QSize needed = m_scrollArea->widget()->minimumSizeHint();
    const bool tooSmall = width() < needed.width() || height() < needed.height();
    m_screenTooSmallNotice->setVisible(tooSmall);
}

void MainWindow::openWebLinks(bool open)
{
    m_webLinksOpen = open;
    for (QLabel *link : {m_makerLogo, m_webAddressLabel})
        link->setCursor(open ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
