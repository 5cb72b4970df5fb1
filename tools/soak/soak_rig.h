#pragma once

#include "core/event_log.h"
#include "counting_messages.h"
#include "soak_job.h"
#include "workflow/job_selection.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class Station;

// Where the rig finds the programs it runs: the station itself (for its init
// command), the axis simulator and the picture generator for the job.
struct SoakPrograms
{
    QString varmet;
    QString simulator;
    QString jobPictures;
};

struct SoakRigOptions
{
    QString workDir;                // start folder, job and logs go below it
    QStringList simulatorArguments; // timing and --auto
    int orders = 8;
    int positionsPerOrder = 50;
    bool stickerFolder = false; // print into <workDir>/stickers as PDF files
};

// A whole station for unattended runs: the axis simulator on a
// pseudo-terminal with its command log, a start folder made by the station's
// init command and pointed at that device, a generated job folder with its
// pictures, and the real main window created in the start folder with a job
// dialog that always picks the job's first file.
class SoakRig
{
public:
    // Throws StationError when a step of the set-up fails.
    SoakRig(const SoakPrograms &programs, const SoakRigOptions &options);
    ~SoakRig();

    // Creates the main window (the station's start-up runs here) and shows it.
    // The job dialog picks the job's first file unless jobDialog says otherwise.
    void startStation(JobFileDialog jobDialog = {});

    Station &station() { return *m_station; }
    // The job button clicked, and the station run until the import it
    // started (on a thread of its own) has ended and its outcome is shown.
    void importThroughJobButton();
    CountingMessages &messages() { return m_messages; }
    const SoakJob &job() const { return m_job; }

    QString commandLogPath() const;
    QString databasePath() const;
    QString stickerFolder() const;

    // SIGTERM to the simulator and wait, so its log is complete.
    void stopSimulator();

private:
    void startSimulator(const QString &program, const QStringList &arguments);
    void runOrThrow(const QString &program, const QStringList &arguments);

    SoakRigOptions m_options;
    QProcess m_simulator;
    QString m_device;
    SoakJob m_job;
    EventLog m_events;
    CountingMessages m_messages;
    std::unique_ptr<Station> m_station;
};
