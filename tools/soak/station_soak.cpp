// Unattended runs of the real main window against the axis simulator: the
// long soak (orders imported again and again, every command checked against
// the job afterwards) and the idle poll (one position waiting for its piece,
// the status poll running).

#include "app/named_control.h"
#include "app/qt_russian_texts.h"
#include "app/station.h"
#include "command_log_audit.h"
#include "controller/axis_units.h"
#include "core/scaled_clock.h"
#include "core/station_error.h"
#include "database/station_database.h"
#include "instruction_window.h"
#include "order_watch.h"
#include "process_figures.h"
#include "run_output.h"
#include "soak_rig.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// Writes of one position (setPos twice through the guarded send, which
// writes it twice) and of one lowering of the stop (UPOR0 the same).
constexpr int WritesPerPosition = 4;
constexpr int LowerWritesPerLowering = 4;

double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

// Cuts in the station's cut record so far.
qint64 cutRecordCount(Station &station)
{
    return station.database
        .openQuery(QStringLiteral("select count(*) from cuts where outcome = ?"), {QStringLiteral("cut")})
        .value(0)
        .value(0)
        .toLongLong();
}

int stickerFileCount(const QString &folder)
{
    return int(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
}

void removeStickerFiles(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files))
        dir.remove(name);
}

QStringList expectedSetPos(const SoakJob &job, const StationSettings &settings, int imports)
{
    QStringList oneImport;
    for (const QList<long double> &order : job.targetsMm) {
        for (long double mm : order)
            oneImport << QStringLiteral("setPos") + mmToPulses(settings, mm);
    }
    QStringList all;
    for (int i = 0; i < imports; ++i)
        all += oneImport;
    return all;
}

struct SoakFigures
{
    int importsDone = 0;
    int ordersDone = 0;
    bool stalled = false;
    QString stallNote;
    qint64 rssAfterFirstOrder = 0;
    qint64 rssAtEnd = 0;
    QList<qint64> databaseSizes; // after each import
    QList<qint64> cutRecords;    // the record's cuts after each import
    int stickersExpected = 0;
    int stickersWritten = 0;
    double wallSeconds = 0;
};

// Chooses order row as the operator does: a tap on it, a press and a lift
// on the same spot.
void chooseOrder(Station &station, int row)
{
    auto &orders = namedControl<QListWidget>(station.mainWindow, QStringLiteral("orderList"));
    orders.scrollToItem(orders.item(row));
    const QPointF at = orders.visualItemRect(orders.item(row)).center();
    const QPointF global = orders.viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(orders.viewport(), &press);
    QMouseEvent lift(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(orders.viewport(), &lift);
}

SoakFigures runSoak(SoakRig &rig, int imports, int printEvery, int stallMs)
{
    SoakFigures figures;
    Station &station = rig.station();
    OrderWatch watch(station.workflow.session);
    QElapsedTimer wall;
    wall.start();
    for (int import = 1; import <= imports && !figures.stalled; ++import) {
        const bool printing = printEvery > 0 && (import - 1) % printEvery == 0;
        // The settings are read at every position; flipping the print switch
        // in memory keeps the sticker folder small over thousands of positions.
        station.settings.printStickers = printing;
        watch.beginOrder();
        rig.importThroughJobButton();
        figures.databaseSizes.append(fileSize(rig.databasePath()));
        figures.cutRecords.append(cutRecordCount(station));
        for (int row = 0; row < station.workflow.session.orders().size(); ++row) {
            if (row > 0) {
                watch.beginOrder();
                chooseOrder(station, row);
            }
            if (watch.waitForOrder(stallMs) == OrderWatch::Outcome::Stalled) {
                figures.stalled = true;
                // What the station last saw of the machine tells a missed cut
                // from a piece that never came.
                const MachineStatus &status = station.reports.status();
                figures.stallNote = QStringLiteral("import %1, order %2, position row %3: nothing moved for %4 ms "
                                                   "(inputs %5, stop lowered %6, saw out %7)")
                                        .arg(import)
                                        .arg(row + 1)
                                        .arg(station.workflow.session.currentIndex() + 1)
                                        .arg(stallMs)
                                        .arg(status.inputs)
                                        .arg(station.workflow.session.piece().has_value())
                                        .arg(status.sawOut());
                break;
            }
            ++figures.ordersDone;
            // The last lowering's second send and the advance's pause end first,
            // as they would before an operator reaches the order list.
            runEventsFor(800);
            if (figures.ordersDone == 1)
                figures.rssAfterFirstOrder = residentBytes();
        }
        // Every position has a label row: one sticker each while printing is
        // on, none while it is off.
        if (!figures.stalled) {
            figures.stickersExpected += printing ? rig.job().positionCount() : 0;
            figures.stickersWritten += stickerFileCount(rig.stickerFolder());
            removeStickerFiles(rig.stickerFolder());
            figures.importsDone = import;
        }
        out() << "import " << import << " done: orders " << figures.ordersDone << ", rss "
              << QString::number(megabytes(residentBytes()), 'f', 1) << " MB, database " << figures.databaseSizes.last()
              << " bytes, boxes " << rig.messages().count() << ", " << QString::number(wall.elapsed() / 1000.0, 'f', 0)
              << " s" << Qt::endl;
    }
    figures.rssAtEnd = residentBytes();
    figures.wallSeconds = wall.elapsed() / 1000.0;
    return figures;
}

// A database that kept each import's rows would grow by one import's worth
// (hundreds of kilobytes here) every time; a few pages is the engine's own slack.
constexpr qint64 DatabaseSlackBytes = qint64{64} * 1024;
// The cut record grows by design: its table's and indexes' first pages, then
// about a hundred bytes of row and two index entries per cut.
constexpr qint64 RecordFirstPagesBytes = qint64{128} * 1024;
constexpr qint64 RecordBytesPerCut = 256;

// The first import fills a fresh file and the second still finds the first
// one's deleted rows in it; from then on the file grows by the cut record
// only. Unknown (true) with fewer than three imports.
bool databaseSteady(const SoakFigures &figures)
{
    const QList<qint64> &sizes = figures.databaseSizes;
    if (sizes.size() < 3)
        return true;
    const qint64 recordGrowth =
        RecordFirstPagesBytes + (figures.cutRecords.last() - figures.cutRecords.at(1)) * RecordBytesPerCut;
    return sizes.last() - sizes.at(1) <= DatabaseSlackBytes + recordGrowth;
}

int reportSoak(SoakRig &rig, const SoakFigures &figures, int imports, double maxRssGrowthMb)
{
    const StationSettings settings = rig.station().settings;
    const qsizetype traceLines = rig.station().trace.lines().size();
    rig.stopSimulator();
    // Only the imports run to their end are held against the log; a stall
    // shows as the positions it left out.
    const int checkedImports = figures.stalled ? figures.importsDone + 1 : imports;
    const PositionAudit audit =
        auditPositions(readLoggedCommands(rig.commandLogPath()), expectedSetPos(rig.job(), settings, checkedImports),
                       WritesPerPosition, LowerWritesPerLowering);
    // One record per position cut: none missing, none doubled.
    const qint64 cutRecords = cutRecordCount(rig.station());
    const qint64 dbFirst = figures.databaseSizes.value(0);
    const qint64 dbLast = figures.databaseSizes.isEmpty() ? 0 : figures.databaseSizes.last();
    const qint64 dbMax = figures.databaseSizes.isEmpty()
                             ? 0
                             : *std::max_element(figures.databaseSizes.begin(), figures.databaseSizes.end());
    QStringList sizes;
    for (qint64 size : figures.databaseSizes)
        sizes << QString::number(size);

    out() << "imports=" << figures.importsDone << Qt::endl
          << "orders=" << figures.ordersDone << Qt::endl
          << "positions_expected=" << checkedImports * rig.job().positionCount() << Qt::endl
          << "positions_sent=" << audit.positionsSent << Qt::endl
          << "skipped=" << audit.skipped << Qt::endl
          << "repeated=" << audit.repeated << Qt::endl
          << "unexpected=" << audit.unexpected << Qt::endl
          << "short_bursts=" << audit.wrongBurstSize << Qt::endl
          << "wrong_lowerings=" << audit.wrongLowerings << Qt::endl
          << "first_problem=" << audit.firstProblem << Qt::endl
          << "stalled=" << (figures.stalled ? figures.stallNote : QStringLiteral("no")) << Qt::endl
          << "boxes=" << rig.messages().count() << Qt::endl
          << "stickers_expected=" << figures.stickersExpected << Qt::endl
          << "stickers_written=" << figures.stickersWritten << Qt::endl
          << "rss_after_first_order_mb=" << QString::number(megabytes(figures.rssAfterFirstOrder), 'f', 1) << Qt::endl
          << "rss_end_mb=" << QString::number(megabytes(figures.rssAtEnd), 'f', 1) << Qt::endl
          << "trace_lines=" << traceLines << Qt::endl
          << "db_bytes_first=" << dbFirst << Qt::endl
          << "db_bytes_last=" << dbLast << Qt::endl
          << "db_bytes_max=" << dbMax << Qt::endl
          << "db_bytes_per_import=" << sizes.join(u' ') << Qt::endl
          << "cut_records=" << cutRecords << Qt::endl
          << "db_steady=" << (databaseSteady(figures) ? "yes" : "no") << Qt::endl
          << "wall_s=" << QString::number(figures.wallSeconds, 'f', 0) << Qt::endl;

    const bool clean = !figures.stalled && audit.clean() && rig.messages().count() == 0 &&
                       audit.positionsSent == checkedImports * rig.job().positionCount() &&
                       figures.stickersWritten == figures.stickersExpected &&
                       megabytes(figures.rssAtEnd - figures.rssAfterFirstOrder) <= maxRssGrowthMb &&
                       cutRecords == audit.positionsSent && databaseSteady(figures);
    out() << "result=" << (clean ? "pass" : "FAIL") << Qt::endl;
    return clean ? 0 : 1;
}

// One position sent and waiting for a piece that never comes: the status poll
// runs on its own. Measures this process's processor time over the window.
int runIdle(SoakRig &rig, int seconds)
{
    rig.importThroughJobButton();
    runEventsFor(2000);
    const int getAllBefore = int(readLoggedCommands(rig.commandLogPath()).count(QStringLiteral("GET_ALL")));
    const double cpuBefore = processorSeconds();
    QElapsedTimer wall;
    wall.start();
    startCountingInstructions();
    runEventsFor(seconds * 1000);
    stopCountingInstructions();
    const double cpu = processorSeconds() - cpuBefore;
    const double wallSeconds = wall.elapsed() / 1000.0;
    const int getAll = int(readLoggedCommands(rig.commandLogPath()).count(QStringLiteral("GET_ALL"))) - getAllBefore;
    out() << "idle_wall_s=" << QString::number(wallSeconds, 'f', 2) << Qt::endl
          << "idle_cpu_s=" << QString::number(cpu, 'f', 3) << Qt::endl
          << "idle_cpu_percent_of_one_core=" << QString::number(100.0 * cpu / wallSeconds, 'f', 2) << Qt::endl
          << "idle_get_all=" << getAll << Qt::endl
          << "idle_polls_per_s=" << QString::number(getAll / wallSeconds, 'f', 2) << Qt::endl
          << "boxes=" << rig.messages().count() << Qt::endl;
    return rig.messages().count() == 0 && getAll > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The station's windows as the operator sees them, whatever LANG says.
    if (const QString warning = useRussianForQt(application); !warning.isEmpty())
        QTextStream(stderr) << warning << Qt::endl;

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs the station unattended against the axis simulator."));
    parser.addHelpOption();
    const QCommandLineOption positions(QStringLiteral("positions"), QStringLiteral("positions to run at least"),
                                       QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption orders(QStringLiteral("orders"), QStringLiteral("job files per import"),
                                    QStringLiteral("n"), QStringLiteral("8"));
    const QCommandLineOption perOrder(QStringLiteral("per-order"), QStringLiteral("positions per job file (1-99)"),
                                      QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption printEvery(QStringLiteral("print-every"),
                                        QStringLiteral("print stickers (PDF) during every n-th import, 0 never"),
                                        QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption stall(QStringLiteral("stall-ms"), QStringLiteral("give up when nothing moves this long"),
                                   QStringLiteral("ms"), QStringLiteral("30000"));
    const QCommandLineOption idle(QStringLiteral("idle-seconds"),
                                  QStringLiteral("instead of the soak: one position waiting, measure idle CPU"),
                                  QStringLiteral("s"));
    const QCommandLineOption work(QStringLiteral("work"), QStringLiteral("keep the run in this folder"),
                                  QStringLiteral("dir"));
    const QCommandLineOption simulator(QStringLiteral("simulator-args"),
                                       QStringLiteral("timing options for the axis simulator"), QStringLiteral("args"),
                                       QStringLiteral("--motion-scale 50 --material-delay 300 --cut-delay 600 "
                                                      "--saw-out 300"));
    const QCommandLineOption timeScale(
        QStringLiteral("time-scale"),
        QStringLiteral("run the station's pauses and timers and the simulator's machine this many times as fast"),
        QStringLiteral("factor"), QStringLiteral("1"));
    const QCommandLineOption rssGrowth(QStringLiteral("max-rss-growth-mb"),
                                       QStringLiteral("resident memory the run may gain after the first order"),
                                       QStringLiteral("mb"), QStringLiteral("8"));
    parser.addOptions({positions, orders, perOrder, printEvery, stall, idle, work, simulator, timeScale, rssGrowth});
    parser.process(application);

    QTemporaryDir temporary;
    const QString workDir = parser.isSet(work) ? QDir(parser.value(work)).absolutePath() : temporary.path();
    const bool idleRun = parser.isSet(idle);
    SoakRigOptions options;
    options.workDir = workDir;
    options.orders = parser.value(orders).toInt();
    options.positionsPerOrder = parser.value(perOrder).toInt();
    options.stickerFolder = idleRun || parser.value(printEvery).toInt() > 0;
    options.simulatorArguments = parser.value(simulator).split(u' ', Qt::SkipEmptyParts);
    if (!idleRun)
        options.simulatorArguments.prepend(QStringLiteral("--auto"));
    // Station and machine on the same factor: every pause, poll and machine
    // delay shrinks alike, so the same commands go out in the same order.
    ScaledClock clock(parser.value(timeScale).toDouble());
    installStationClock(&clock);
    options.simulatorArguments << QStringLiteral("--time-scale") << parser.value(timeScale);

    const SoakPrograms programs{QString::fromUtf8(VARMET_EXECUTABLE), QString::fromUtf8(SIMULATOR_EXECUTABLE),
                                QString::fromUtf8(JOB_PICTURES_EXECUTABLE)};
    try {
        SoakRig rig(programs, options);
        rig.startStation();
        out() << "work folder " << workDir << Qt::endl;
        if (idleRun)
            return runIdle(rig, parser.value(idle).toInt());
        const int perImport = rig.job().positionCount();
        const int imports = std::max(1, (parser.value(positions).toInt() + perImport - 1) / perImport);
        const SoakFigures figures =
            runSoak(rig, imports, parser.value(printEvery).toInt(), parser.value(stall).toInt());
        return reportSoak(rig, figures, imports, parser.value(rssGrowth).toDouble());
    } catch (const StationError &error) {
        QTextStream(stderr) << error.message() << Qt::endl;
        return 2;
    }
}
