// A big job imported through the real main window's job button (offscreen)
// while the station polls the axis simulator: how long the import takes,
// the longest the station went without handling a status packet meanwhile,
// and the resident memory before, at the peak and after.

#include "app/named_control.h"
#include "app/qt_russian_texts.h"
#include "app/station.h"
#include "core/station_error.h"
#include "process_figures.h"
#include "run_output.h"
#include "soak_rig.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <sys/resource.h>

namespace {

// Mebibytes with one decimal: 1572864 bytes gives "1.5".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// The kernel's high-water mark covers the whole process life, so start-up and the small job count
// towards it as well as the big import.
qint64 peakResidentBytes()
{
    // Linux reports ru_maxrss in units of 1024 bytes, hence the factor.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// The longest stretch without a handled packet that overlaps [from, to].
double longestGapMs(const QList<qint64> &stampsNs, qint64 fromNs, qint64 toNs)
{
    // Fewer than two stamps leave this at 0.
    qint64 longest = 0;
    for (qsizetype i = 1; i < stampsNs.size(); ++i) {
        // A gap counts in full even when it only partly overlaps the window: stamps at 100 and 900
        // ms with a window of 200 to 300 ms give 800. The stamps must be in ascending order, and a
        // silence that no later packet ends is not seen.
        if (stampsNs.at(i) >= fromNs && stampsNs.at(i - 1) <= toNs)
            longest = std::max(longest, stampsNs.at(i) - stampsNs.at(i - 1));
    }
    return double(longest) / 1e6;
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
    parser.setApplicationDescription(QStringLiteral("Imports a job folder through the main window's job button."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("job-file"), QStringLiteral("any file of the job folder to import"));
    const QCommandLineOption work(QStringLiteral("work"), QStringLiteral("keep the run in this folder"),
                                  QStringLiteral("dir"));
    parser.addOption(work);
    parser.process(application);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString bigJob = QDir(parser.positionalArguments().constFirst()).absolutePath();

    QTemporaryDir temporary;
    SoakRigOptions options;
    options.workDir = parser.isSet(work) ? QDir(parser.value(work)).absolutePath() : temporary.path();
    options.orders = 1;
    options.positionsPerOrder = 3;
    options.stickerFolder = true;
    const SoakPrograms programs{QString::fromUtf8(VARMET_EXECUTABLE), QString::fromUtf8(SIMULATOR_EXECUTABLE),
                                QString::fromUtf8(JOB_PICTURES_EXECUTABLE)};
    try {
        SoakRig rig(programs, options);
        // A small job first: its first position starts the status poll, as
        // on a station that is already working when the big job comes.
        const QString smallJob =
            QDir(options.workDir)
                .filePath(QStringLiteral("job/") + rig.job().orderNames.first() + QStringLiteral(".txt"));
        int dialogs = 0;
        rig.startStation([&](const QString &) { return dialogs++ == 0 ? smallJob : bigJob; });
        Station &station = rig.station();
        auto &jobButton = namedControl<QToolButton>(station.mainWindow, QStringLiteral("jobButton"));
        auto &orderList = namedControl<QListWidget>(station.mainWindow, QStringLiteral("orderList"));
        QElapsedTimer clock;
        clock.start();
        QList<qint64> packetsNs;
        QObject::connect(&station.link, &AxisLink::packetReceived, [&] { packetsNs.append(clock.nsecsElapsed()); });
        rig.importThroughJobButton();
        runEventsFor(2000);

        qint64 listRefilledNs = -1;
        QObject::connect(orderList.model(), &QAbstractItemModel::rowsInserted, [&] {
            if (listRefilledNs < 0)
                listRefilledNs = clock.nsecsElapsed();
        });

        const qint64 rssBefore = residentBytes();
        const qint64 startNs = clock.nsecsElapsed();
        jobButton.click();
        const qint64 clickEndNs = clock.nsecsElapsed();
        // The import runs on a thread of its own: the click returns at once.
        while (station.workflow.jobs.importRunning())
            runEventsFor(10);
        runEventsFor(2000);
        const qint64 rssAfter = residentBytes();

        out() << "orders=" << orderList.count() << Qt::endl
              << "import_s=" << QString::number(double(listRefilledNs - startNs) / 1e9, 'f', 2) << Qt::endl
              << "click_s=" << QString::number(double(clickEndNs - startNs) / 1e9, 'f', 2) << Qt::endl
              << "longest_poll_gap_ms=" << QString::number(longestGapMs(packetsNs, startNs, listRefilledNs), 'f', 0)
              << Qt::endl
              << "packets_during_import="
              << std::count_if(packetsNs.cbegin(), packetsNs.cend(),
                               [&](qint64 ns) { return ns > startNs && ns < listRefilledNs; })
              << Qt::endl
              << "rss_before_mb=" << megabytes(rssBefore) << Qt::endl
              << "rss_peak_mb=" << megabytes(peakResidentBytes()) << Qt::endl
              << "rss_after_mb=" << megabytes(rssAfter) << Qt::endl
              << "boxes=" << rig.messages().count() << Qt::endl;
        return rig.messages().count() == 0 && listRefilledNs > 0 ? 0 : 1;
    } catch (const StationError &error) {
        QTextStream(stderr) << error.message() << Qt::endl;
        return 2;
    }
}
