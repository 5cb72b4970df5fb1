#pragma once

#include "app/main_window.h"
#include "app/piece_scanning.h"
#include "controller/command_channel.h"
#include "controller/link_supervisor.h"
#include "controller/serial_port_link.h"
#include "controller/status_reports.h"
#include "core/failure_notice.h"
#include "core/start_folder.h"
#include "core/station_settings.h"
#include "core/station_timer.h"
#include "core/trace_log.h"
#include "database/cut_record_writer.h"
#include "database/database_supervisor.h"
#include "database/station_database.h"
#include "database/station_presence_writer.h"
#include "dialogs/keypad_window.h"
#include "dialogs/machine_settings_window.h"
#include "jobs/remake_writer.h"
#include "labels/sticker_report.h"
#include "workflow/breakage.h"
#include "workflow/broken_piece_writer.h"
#include "workflow/workflow.h"

#include <memory>

class EventLog;
class OperatorMessages;

// The whole station, built and wired once: the database and its
// supervisor, the line to the
// controller with its command channel, status reports and supervisor, the
// poll timer, the sticker report, the cut record, the cutting workflow and
// the three windows. Its start-up runs in the constructor, as the station
// always started while its main window was made: an error in a step shows
// one error box and skips the rest; the windows still open with what the
// completed steps set up. The main window's controls are made while the
// start-up download waits on the controller; the keypad and the settings
// window when the operator first opens them.
class Station
{
public:
    // jobFileDialog stands in for the job button's file dialog (scripted runs
    // and tests); by default the operator picks a file.
    Station(const QString &startDir, OperatorMessages &messages, EventLog &events, JobFileDialog jobFileDialog = {});
    ~Station();
    Station(const Station &) = delete;
    Station &operator=(const Station &) = delete;

    // Shows the main window.
    void show();
    // The side windows, made at the first call.
    KeypadWindow &keypad();
    MachineSettingsWindow &machineSettings();
    // The Close button: the database let go, every station process of this
    // user ended, the stop lowered.
    void shutDown();

    const StartFolder startFolder;
    StationSettings settings;
    TraceLog trace;
    EventLog &events;
    OperatorMessages &messages;
    // Failures that would repeat at every position: one notice that counts.
    FailureNotice failureNotice{messages, events};
    StationDatabase database;
    // A database server that goes away is connected again by itself; the
    // cut record and the sticker prints wait for it meanwhile.
    DatabaseSupervisor databaseSupervisor{database};
    SerialPortLink link;
    StatusReports reports{settings, trace};
    // Ticks at 100 ms until the start-up gives it the INTERVAL setting; the
    // command scheduler alone switches it afterwards.
    StationTimer pollTimer{100, true};
    // Ticks drive nothing; the settings window's test-mode box switches it.
    StationTimer testModeTimer{7000, false};
    CommandScheduler scheduler{link, pollTimer, messages};
    CommandChannel channel{link, settings, scheduler, trace, messages};
    LinkSupervisor linkSupervisor{link, channel, reports, pollTimer, messages};
    StickerReport stickerReport;
    CutRecordWriter cutWriter;
    Workflow workflow;
    MainWindow mainWindow;
    // Pieces found broken: the "Бой" button's choice, booked beside the cut.
    BrokenPieceWriter brokenWriter;
    Breakage breakage;
    // Broken pieces this station marked go back to the optimiser as job files.
    RemakeWriter remakeWriter{database, startFolder, failureNotice};
    // A scanned piece's code, whatever has the focus, opens its view.
    PieceScanning scanning{database,   startFolder.stationName(), workflow.session, workflow.sequencer, messages,
                           &mainWindow};
    // The station's row for the office's page.
    StationPresenceWriter presenceWriter{database, [this] { return presenceNow(); }};

private:
    void buildMainWindow();
    void startUp();
    void enterPlant();
    void resumeProductionRecord();
    void logLinkEvents();
    void waitForDatabaseServer();
    void reportRepeatedFailures();
    void offerBreakage();
    void reportPresence();
    StationPresence presenceNow() const;

    std::unique_ptr<KeypadWindow> m_keypad;
    std::unique_ptr<MachineSettingsWindow> m_machineSettings;
};
