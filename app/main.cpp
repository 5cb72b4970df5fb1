#include "configure_machine.h"
#include "headless_import.h"
#include "init_command.h"
#include "klaviatura.h"
#include "main_window.h"
#include "message_boxes.h"
#include "station_context.h"
#include "station_database.h"
#include "station_lock.h"
#include "termination_signals.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

namespace {

// The value after a command-line flag, or an empty text.
QString optionValue(const QStringList &arguments, const QString &flag)
{
    const qsizetype at = arguments.indexOf(flag);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

int runTool(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.contains(QStringLiteral("--init-db"))) {
        InitOptions options;
        options.startDir = optionValue(arguments, QStringLiteral("--init-db"));
        options.comPort = optionValue(arguments, QStringLiteral("--comport"));
        options.jobFolder = optionValue(arguments, QStringLiteral("--job-folder"));
        if (options.startDir.isEmpty()) {
            err << "usage: Varmet --init-db DIR [--comport DEVICE] [--job-folder DIR]" << Qt::endl;
            return 2;
        }
        return runInitCommand(options, out, err);
    }
    if (arguments.contains(QStringLiteral("--import"))) {
        const QString jobFolder = optionValue(arguments, QStringLiteral("--import"));
        QString startDir = optionValue(arguments, QStringLiteral("--dir"));
        if (startDir.isEmpty())
            startDir = QDir::currentPath();
        if (jobFolder.isEmpty()) {
            err << "usage: Varmet --import JOBFOLDER [--dir STARTDIR]" << Qt::endl;
            return 2;
        }
        return runHeadlessImport(jobFolder, startDir, out, err);
    }
    err << "usage: Varmet [--init-db DIR [--comport DEVICE] [--job-folder DIR]]\n"
           "       Varmet --import JOBFOLDER [--dir STARTDIR]\n"
           "       Varmet            (the station, started in its start folder)"
        << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    StationDatabase::prepareEmbeddedEngine();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!arguments.isEmpty()) {
        QCoreApplication tool(argc, argv);
        return runTool(arguments);
    }

    TerminationSignals::blockInEveryThread();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varmet"));
    // Made before the start-up, whose error boxes must not make the station
    // deaf to a request to end.
    TerminationSignals termination;
    bool endRequested = false;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &application, [&endRequested] {
        // exit() and not quit(): it also ends a message box that the start-up
        // has open, before the main loop runs.
        endRequested = true;
        QApplication::exit(0);
    });
    MessageBoxes messages;
    // Before the database, the port or a window: a second station in this
    // folder must not touch what the first one has open.
    StationLock lock(QDir::currentPath());
    if (const QString refusal = lock.take(); !refusal.isEmpty()) {
        QTextStream(stderr) << refusal << Qt::endl;
        messages.showError(refusal);
        return 1;
    }
    StationContext station;
    TForm1 form1(station, messages);
    messages.setParentWindow(&form1);
    TKlaviatura klaviatura(form1.Channel, form1.ComPort, station.settings, form1.Timer1, messages, &form1);
    TConfigureMachine configureMachine(station.settings, station.state, form1.Channel, form1.IBDatabase1,
                                       station.trace, form1.Timer2, messages, form1.stickerDesigner(), &form1);
    form1.setSideWindows(&klaviatura, &configureMachine);
    if (endRequested)
        return 0;
    form1.show();
    return QApplication::exec();
}
