/*
 * Builds a complete station run below one work folder and takes it down again. The constructor
 * starts the simulator, reads from its output the device it offers, passes that device to the
 * station's init command and then generates the job. startStation needs all of this in place, and
 * the import needs the window startStation creates. The log, database and sticker paths are all
 * derived from workDir, so callers can read the results while the run goes on.
 */
#include "soak_rig.h"

#include "app/named_control.h"
#include "app/station.h"
#include "core/station_clock.h"
#include "core/station_error.h"

#include <QDir>
#include <QFile>
#include <QToolButton>

SoakRig::SoakRig(const SoakPrograms &programs, const SoakRigOptions &options) : m_options(options)
{
    const QDir work(options.workDir);
    if (!QDir().mkpath(work.path()))
        throw StationError(QStringLiteral("cannot create ") + work.path());
    // Has to come before the init command, which writes down m_device, and that is empty until the
    // simulator has named it.
    startSimulator(programs.simulator, options.simulatorArguments);

    runOrThrow(programs.varmet,
               {QStringLiteral("--init-db"), work.filePath(QStringLiteral("station")), QStringLiteral("--comport"),
                m_device, QStringLiteral("--job-folder"), work.filePath(QStringLiteral("job"))});
    if (options.stickerFolder) {
        // The INI is plain ASCII up to here; the folder path is appended as its own key.
        QFile ini(work.filePath(QStringLiteral("station/Korvel.INI")));
        // Appending puts the key into whichever section the INI ends with. A failed open and a
        // failed write both end in the same error.
        if (!ini.open(QIODevice::Append) ||
            ini.write((QStringLiteral("printer=") + stickerFolder() + QStringLiteral("\r\n")).toLocal8Bit()) < 0)
            throw StationError(ini.fileName() + QStringLiteral(": ") + ini.errorString());
        QDir().mkpath(stickerFolder());
    }

    m_job = writeSoakJob(work.filePath(QStringLiteral("job-text")), options.orders, options.positionsPerOrder);
    runOrThrow(programs.jobPictures, {work.filePath(QStringLiteral("job-text")), work.filePath(QStringLiteral("job"))});
}

SoakRig::~SoakRig()
{
    // The window goes first, while the simulator still holds the other end of its line.
    m_station.reset();
    stopSimulator();
}

void SoakRig::startSimulator(const QString &program, const QStringList &arguments)
{
    // Only standard error is passed through; standard output stays readable here because the
    // device name arrives on it.
    m_simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_simulator.start(program, QStringList{QStringLiteral("--log"), commandLogPath()} + arguments);
    if (!m_simulator.waitForStarted(10000))
        throw StationError(program + QStringLiteral(": ") + m_simulator.errorString());
    // The first line of its output names the station's end of the terminal.
    while (!m_simulator.canReadLine()) {
        // The 10 seconds apply to each wait, so a line arriving in parts starts the time afresh.
        if (!m_simulator.waitForReadyRead(10000))
            throw StationError(QStringLiteral("the axis simulator named no device"));
    }
    m_device = QString::fromLocal8Bit(m_simulator.readLine()).trimmed();
}

void SoakRig::runOrThrow(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    // A program that cannot be started also lands here, since waitForFinished then returns false.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw StationError(program + QStringLiteral(" ") + arguments.join(u' ') + QStringLiteral(" failed"));
}

void SoakRig::startStation(JobFileDialog jobDialog)
{
    // The current directory changes for the whole process below, so workDir must be absolute for
    // later paths to hold.
    const QDir work(m_options.workDir);
    const QString firstJobFile =
        work.filePath(QStringLiteral("job/") + m_job.orderNames.first() + QStringLiteral(".txt"));
    // The station's start folder is the current directory it starts in.
    QDir::setCurrent(work.filePath(QStringLiteral("station")));
    // The dialog answers at every click: it returns a copy of its file, never moves it.
    if (!jobDialog) {
        // NOLINTNEXTLINE(performance-no-automatic-move)
        jobDialog = [firstJobFile](const QString &) { return firstJobFile; };
    }
    m_station = std::make_unique<Station>(QDir::currentPath(), m_messages, m_events, std::move(jobDialog));
    m_station->show();
}

QString SoakRig::commandLogPath() const
{
    return QDir(m_options.workDir).filePath(QStringLiteral("commands.log"));
}

QString SoakRig::databasePath() const
{
    return QDir(m_options.workDir).filePath(QStringLiteral("station/KV.GDB"));
}

QString SoakRig::stickerFolder() const
{
    return QDir(m_options.workDir).filePath(QStringLiteral("stickers"));
}

void SoakRig::stopSimulator()
{
    // Makes a second call harmless: the destructor calls this again after a run has already
    // stopped the simulator.
    if (m_simulator.state() == QProcess::NotRunning)
        return;
    m_simulator.terminate();
    if (!m_simulator.waitForFinished(10000)) {
        m_simulator.kill();
        m_simulator.waitForFinished(5000);
    }
}

void SoakRig::importThroughJobButton()
{
    namedControl<QToolButton>(m_station->mainWindow, QStringLiteral("jobButton")).click();
    // The click returns while the import is still running; pausing in short steps lets the station
    // go on meanwhile.
    while (m_station->workflow.jobs.importRunning())
        stationClock().pause(10);
}
