// Not a test: the production record's figures for docs/benchmarks.md
// (scripts/bench-record.sh). An order of N positions runs through the whole
// workflow on a recorded line and the virtual clock, every position cut by
// the machine's inputs; then it prints the time recording a cut adds to
// the advance, whether the record holds exactly one cut per position, and
// the database's growth per cut.
#include "database/cut_record.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "recorded_station.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.at(qsizetype(p * double(values.size() - 1)));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int positions = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    VirtualClock clock;
    TempStation station;
    if (!station.isValid())
        qFatal("%s", qPrintable(station.error()));
    QTemporaryDir jobs;
    QList<double> lengths;
    for (int num = 1; num <= positions; ++num)
        lengths << 500 + num;
    const QString jobFile = writeJob(jobs.path(), QStringLiteral("BENCH"), lengths);
    StationDatabase database;
    database.connect(station.databasePath());
    StationSettings settings;
    loadStationSettings(database, settings);
    settings.printStickers = false;

    RecordedStation rig(database, settings, station.dir(), jobFile);
    rig.events.open(QDir(station.dir()).filePath(QStringLiteral("log")));
    rig.pressJobButton();

    // Every position cut by the machine's inputs through the monitor: the
    // stop goes down, then the saw comes out with the material gone, and
    // the tick that sees it records the cut and advances (timed whole).
    const qint64 sizeBefore = QFileInfo(station.databasePath()).size();
    QList<double> advanceMs;
    for (int index = 0; index < positions; ++index) {
        rig.tick(Material);
        rig.report(SawOut, 0);
        QElapsedTimer timer;
        timer.start();
        rig.workflow.monitor.pollTick();
        advanceMs << double(timer.nsecsElapsed()) / 1e6;
        // The cut's database write, which the event loop runs after the tick.
        QCoreApplication::processEvents();
    }
    database.disconnect();
    const qint64 sizeAfter = QFileInfo(station.databasePath()).size();
    database.connect(station.databasePath());

    // The write itself: one entry in its own transaction.
    QList<double> recordMs;
    const CutEntry sample{QDateTime::currentDateTime().addYears(-1),
                          QStringLiteral("1"),
                          QStringLiteral("WRITE"),
                          1,
                          1000,
                          10000,
                          PositionOutcome::Cut,
                          1,
                          QString()};
    for (int i = 0; i < positions; ++i) {
        QElapsedTimer timer;
        timer.start();
        writeCutEntry(database, sample);
        recordMs << double(timer.nsecsElapsed()) / 1e6;
    }

    const QDateTime now = QDateTime::currentDateTime();
    const QList<CutEntry> entries = readCutEntries(database, now.addDays(-1), now.addDays(1));
    QSet<int> cutPositions;
    int cuts = 0;
    for (const CutEntry &entry : entries) {
        if (entry.outcome == PositionOutcome::Cut) {
            ++cuts;
            cutPositions.insert(entry.positionNum);
        }
    }
    // The record's part in front of the advance: noting the cut and queuing
    // its write, which then runs in the advance's idle pause.
    QList<double> inFrontMs;
    for (int i = 0; i < positions; ++i) {
        rig.workflow.session.pieceLoweredAtCurrent();
        const std::optional<PieceUnderStop> piece = rig.workflow.session.takePiece();
        QElapsedTimer timer;
        timer.start();
        rig.workflow.record.pieceCut(*piece, 5010);
        inFrontMs << double(timer.nsecsElapsed()) / 1e6;
        QCoreApplication::processEvents();
    }

    QTextStream out(stdout);
    out << "positions\t" << positions << "\n";
    out << "cut records\t" << cuts << "\n";
    out << "positions with a cut record\t" << cutPositions.size() << "\n";
    out << "other records\t" << entries.size() - cuts << "\n";
    out << "messages shown\t" << rig.messages.total() << "\n";
    out << "advance tick with its record, median ms\t" << QString::number(percentile(advanceMs, 0.5), 'f', 3) << "\n";
    out << "record in front of the advance, median ms\t" << QString::number(percentile(inFrontMs, 0.5), 'f', 3) << "\n";
    out << "record in front of the advance, max ms\t" << QString::number(percentile(inFrontMs, 1.0), 'f', 3) << "\n";
    out << "database write per cut, median ms\t" << QString::number(percentile(recordMs, 0.5), 'f', 3) << "\n";
    out << "database write per cut, 99th percentile ms\t" << QString::number(percentile(recordMs, 0.99), 'f', 3)
        << "\n";
    out << "database write per cut, max ms\t" << QString::number(percentile(recordMs, 1.0), 'f', 3) << "\n";
    out << "database growth per cut, bytes\t" << QString::number(double(sizeAfter - sizeBefore) / positions, 'f', 0)
        << "\n";
    return cuts == positions && cutPositions.size() == positions ? 0 : 1;
}
