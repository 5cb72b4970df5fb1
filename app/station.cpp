#include "app/station.h"

#include "app/breakage_choice.h"
#include "app/job_file_dialog.h"
#include "app/kill_process.h"
#include "app/shift_report_window.h"
#include "app/whole_window_placement.h"
#include "core/event_log.h"
#include "core/handler_guard.h"
#include "database/plant_schema.h"
#include "database/settings_store.h"
#include "labels/sticker_designer.h"

#include <QApplication>
#include <QMap>
#include <QScreen>

Station::Station(const QString &startDir, OperatorMessages &messages, EventLog &events, JobFileDialog jobFileDialog)
    : startFolder(startDir), events(events), messages(messages),
      stickerReport(startDir, database, startFolder.stationLogin(), messages),
      cutWriter(database, startFolder.cutJournalPath()),
      workflow(WorkflowServices{settings, startFolder, database, cutWriter, channel, reports, scheduler, stickerReport,
                                trace, events, messages},
               jobFileDialog ? std::move(jobFileDialog) : makeJobFileDialog(&mainWindow)),
      mainWindow(workflow, reports, linkSupervisor, failureNotice, trace, messages),
      brokenWriter(database, startFolder.brokenJournalPath()),
      breakage(workflow.session, workflow.record, brokenWriter, startFolder, messages)
{
    connectGuarded(&link, &AxisLink::packetReceived, &reports, messages,
                   [this](const QString &packet) { reports.readPacket(packet); });
    workflow.monitor.actOnlyWhile([this] { return linkSupervisor.state() == LinkSupervisor::LinkState::Answering; });
    // A sticker prints for the position just made current: its piece code
    // names that position of that order.
    stickerReport.followPositions([this] {
        const std::optional<OrderPosition> position = workflow.session.currentPosition();
        return PrintedPosition{workflow.session.order().fingerprint, position ? position->num : 0};
    });
    mainWindow.setSideWindows([this] { return &keypad(); }, [this] { return &machineSettings(); });
    QObject::connect(&mainWindow, &MainWindow::closeRequested, &mainWindow, [this] { shutDown(); });
    logLinkEvents();
    waitForDatabaseServer();
    reportRepeatedFailures();
    reportPresence();
    // The start-up download plays on while the main window's controls are made.
    startUp();
    buildMainWindow();
    resumeProductionRecord();
    offerBreakage();
}

Station::~Station() = default;

void Station::show()
{
    mainWindow.show();
}

KeypadWindow &Station::keypad()
{
    if (!m_keypad)
        m_keypad = std::make_unique<KeypadWindow>(channel, settings, messages, &mainWindow);
    return *m_keypad;
}

MachineSettingsWindow &Station::machineSettings()
{
    if (!m_machineSettings) {
        m_machineSettings = std::make_unique<MachineSettingsWindow>(
            settings, channel, database, trace, testModeTimer, messages,
            [this](QWidget *parent) {
                openStickerDesigner(stickerReport, workflow.sequencer.currentSticker(), parent);
            },
            &mainWindow);
        m_machineSettings->setShiftReportOpener(
            [this](QWidget *parent) { openShiftReport(database, messages, parent); });
    }
    return *m_machineSettings;
}

void Station::buildMainWindow()
{
    if (mainWindow.hasControls())
        return;
    mainWindow.buildControls();
    mainWindow.showCommanded(channel);
    mainWindow.showDatabase(database, databaseSupervisor);
    mainWindow.openWebLinks(startFolder.webLinks());
}

// An error in any step shows one error box and skips the remaining steps.
void Station::startUp()
{
    runGuarded(messages, [this] {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        placeWholeWindow(&mainWindow, QRect(0, 0, screen.width(), screen.height() - 20));

        database.disconnect();
        database.connect(startFolder.database(), startFolder.stationLogin());
        enterPlant();

        {
            // One read transaction for both tables: each transaction's end
            // is a synchronous write to the database file.
            StationDatabase::Transaction reads(database);
            loadStationSettings(database, settings);
            checkDisplacementTable(database);
            reads.commit();
        }
        pollTimer.setInterval(settings.pollIntervalMs);

        link.setPortName(settings.portName);
        // A port that is not there yet does not stop the start-up: it is
        // opened as soon as it appears.
        linkSupervisor.openAtStartUp();

        mainWindow.setWindowTitle(startFolder.stationName() + u' ' + mainWindow.windowTitle());
        if (const QString notice = startFolder.stationNameNotice(); !notice.isEmpty())
            messages.showMessage(notice);
        settings.iniOffset = startFolder.offset();

        stickerReport.loadTemplate();
    });
}

// On a plant's database: what the operator is told about its conversion or
// this station's settings, and a station that may not work with it (another
// one runs under its name) is cut off from it before anything of its own is
// written, the presence row above all.
void Station::enterPlant()
{
    QString notice;
    try {
        notice = ::enterPlant(database);
    } catch (const StationError &) {
        database.disconnect();
        throw;
    }
    if (!notice.isEmpty())
        messages.showMessage(notice);
}

// After a restart the stored orders are listed again, with nothing sent:
// the operator chooses where to go on.
void Station::resumeProductionRecord()
{
    if (!database.isConnected())
        return;
    workflow.record.prepare();
    runGuarded(messages, [this] { workflow.jobs.showStoredJob(); });
}

// The link lost and back go to the event log once each; the loss's reason
// is in the logged message box that reports it.
void Station::logLinkEvents()
{
    using LinkState = LinkSupervisor::LinkState;
    auto lost = std::make_shared<bool>(false);
    QObject::connect(&linkSupervisor, &LinkSupervisor::stateChanged, &linkSupervisor, [this, lost] {
        const LinkState now = linkSupervisor.state();
        if (now == LinkState::Lost && !*lost) {
            *lost = true;
            events.write(QStringLiteral("Связь с контроллером потеряна"));
        } else if (now == LinkState::Answering && *lost) {
            *lost = false;
            events.write(QStringLiteral("Связь с контроллером восстановлена"));
        }
    });
}

// A database server that goes away: one notice, which the event log gets once,
// and one line when it answers again. Meanwhile the stop moves on (the chosen
// order is in memory), the cut record and the stickers wait, and the database
// indicator says it is not there.
void Station::waitForDatabaseServer()
{
    const QString lostKind = QStringLiteral("Нет связи с сервером базы данных");
    cutWriter.holdWhileLost(databaseSupervisor);
    stickerReport.holdWhileLost(databaseSupervisor);
    QObject::connect(&databaseSupervisor, &DatabaseSupervisor::connectionLost, &failureNotice,
                     [this, lostKind](const QString &reason) {
                         failureNotice.report(lostKind,
                                              reason + QStringLiteral(" Станция работает дальше и подключится снова "
                                                                      "сама, как только сервер ответит; резы и "
                                                                      "этикетки ждут его и уйдут тогда."));
                     });
    QObject::connect(&databaseSupervisor, &DatabaseSupervisor::back, &failureNotice, [this, lostKind] {
        // The notice's own line says it is over, unless the operator has
        // taken the notice away already.
        if (failureNotice.text().contains(lostKind))
            failureNotice.cleared(lostKind);
        else
            events.write(QStringLiteral("Связь с сервером базы данных восстановлена"));
    });
}

// A print, a cut record write or a position's picture or sheet line that
// fails at every position is one notice that counts them, not a box per
// position; it goes once they work again.
void Station::reportRepeatedFailures()
{
    // The notice's line of a kind: reported with the reason by one signal,
    // cleared by the other.
    const auto noticeLine = [this](const QString &kind, const auto *sender, auto failing, auto working) {
        QObject::connect(sender, failing, &failureNotice,
                         [this, kind](const QString &reason) { failureNotice.report(kind, reason); });
        QObject::connect(sender, working, &failureNotice, [this, kind] { failureNotice.cleared(kind); });
    };
    noticeLine(QStringLiteral("Этикетка не напечатана"), &stickerReport, &StickerReport::printFailed,
               &StickerReport::printed);
    noticeLine(QStringLiteral("Учёт резов не работает"), &workflow.record, &ProductionRecord::failing,
               &ProductionRecord::working);
    noticeLine(QStringLiteral("Позиция показана не полностью"), &workflow.sequencer, &OrderSequencer::shownIncomplete,
               &OrderSequencer::shownComplete);
}

// The "Бой" button's choice over the main window; bookings that wait from
// the last run go to the database now (or as soon as it takes them).
void Station::offerBreakage()
{
    connectGuarded(&mainWindow, &MainWindow::breakageRequested, &breakage, messages,
                   [this] { breakage.chooseBreakage(); });
    offerBreakageChoices(breakage, &mainWindow, messages);
    // Each booking that reached the database may complete a remake file; what
    // the last run left unwritten goes now.
    QObject::connect(&breakage, &Breakage::pieceBooked, &remakeWriter, &RemakeWriter::writeAwaiting);
    // A scanned piece is marked through the same choice; its open view hears
    // of the booking.
    connectGuarded(&scanning, &PieceScanning::breakageAsked, &breakage, messages,
                   [this](const PieceIdentity &piece) { breakage.chooseBreakageOf(piece); });
    QObject::connect(&breakage, &Breakage::pieceBooked, &scanning, [this] { scanning.lookAgain(); });
    QObject::connect(&databaseSupervisor, &DatabaseSupervisor::back, &remakeWriter, &RemakeWriter::writeAwaiting);
    // Without a database the start-up has said so once; nothing waits then.
    if (database.isConnected())
        remakeWriter.writeAwaiting();
    const QString kind = QStringLiteral("Бой не записан");
    QObject::connect(&brokenWriter, &BrokenPieceWriter::writeFailed, &failureNotice,
                     [this, kind](const QString &reason) {
                         failureNotice.report(
                             kind, reason + QStringLiteral(" Отметка боя ждёт в журнале станции и будет записана, как "
                                                           "только база данных её примет."));
                     });
    QObject::connect(&brokenWriter, &BrokenPieceWriter::allWritten, &failureNotice,
                     [this, kind] { failureNotice.cleared(kind); });
    brokenWriter.start();
}

// The office's page hears of the order, the position, the progress, the
// link's state and a failing print or record from their owners.
void Station::reportPresence()
{
    StationPresenceWriter *writer = &presenceWriter;
    const auto lookAgain = [writer] { writer->lookAgain(); };
    QObject::connect(&workflow.session, &OrderSession::orderLoaded, writer, lookAgain);
    QObject::connect(&workflow.session, &OrderSession::currentChanged, writer, lookAgain);
    QObject::connect(&workflow.record, &ProductionRecord::progressChanged, writer, lookAgain);
    QObject::connect(&linkSupervisor, &LinkSupervisor::stateChanged, writer, lookAgain);
    QObject::connect(&failureNotice, &FailureNotice::changed, writer, lookAgain);
}

StationPresence Station::presenceNow() const
{
    using LinkState = LinkSupervisor::LinkState;
    static const QMap<LinkState, QString> linkCodes{{LinkState::NoPort, QStringLiteral("noport")},
                                                    {LinkState::WaitingForReport, QStringLiteral("waiting")},
                                                    {LinkState::Answering, QStringLiteral("answering")},
                                                    {LinkState::Lost, QStringLiteral("lost")}};
    const OrderSession &session = workflow.session;
    const std::optional<OrderPosition> position = session.currentPosition();
    const int cut = session.cutCount();
    const int positions = int(session.positions().size());
    return {startFolder.stationName(),
            session.jobFile(),
            session.order().name,
            position ? position->num : 0,
            position ? double(position->targetMm.value_or(0)) : 0,
            cut,
            positions,
            positions > 0 ? orderProgressText(cut, positions) : QString(),
            linkCodes.value(linkSupervisor.state()),
            failureNotice.text(),
            session.order().fingerprint};
}

void Station::shutDown()
{
    events.write(QStringLiteral("Останов станции кнопкой Close"));
    database.disconnect();
    killProcessByName(stationImageName());
    // The window goes at once; the station ends once the stop's lowering has
    // gone out whole.
    QApplication::setQuitOnLastWindowClosed(false);
    mainWindow.close();
    channel.play(channel.lowerStop(), [](CommandScheduler::Outcome) { QApplication::quit(); });
}
