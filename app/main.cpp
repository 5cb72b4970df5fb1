#include "app/command_line.h"
#include "app/message_boxes.h"
#include "app/qt_russian_texts.h"
#include "app/station.h"
#include "app/station_lock.h"
#include "app/tool_modes.h"
#include "core/handler_guard.h"
#include "core/logged_messages.h"
#include "core/station_error.h"
#include "core/termination_signals.h"
#include "database/station_database.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    try {
        StationDatabase::prepareEmbeddedEngine();
    } catch (const StationError &) {
        // Refused again by the first connection, where the window or the
        // command shows why; a command without a database does not need it.
    }
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const StartMode mode = startModeOf(arguments);
    if (mode != StartMode::Station) {
        QCoreApplication tool(argc, argv);
        return runToolMode(mode, arguments);
    }

    TerminationSignals::blockInEveryThread();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varmet"));
    QTextStream err(stderr);
    // Qt has taken its own options (-platform, -style ...) out by now.
    const QString ignored = ignoredArgumentsWarning(QCoreApplication::arguments().mid(1));
    if (!ignored.isEmpty())
        err << ignored << Qt::endl;
    if (const QString warning = useRussianForQt(application); !warning.isEmpty())
        err << "Varmet: " << warning << Qt::endl;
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
    MessageBoxes boxes;
    // Before the database, the port or a window: a second station in this
    // folder must not touch what the first one has open.
    StationLock lock(QDir::currentPath());
    if (const QString refusal = lock.take(); !refusal.isEmpty()) {
        err << refusal << Qt::endl;
        boxes.showErrorBeforeExit(refusal);
        return 1;
    }
    EventLog events;
    LoggedMessages messages(boxes, events);
    const QString logRefusal = events.open(EventLog::folderIn(QDir::currentPath()));
    events.onFailure = [&messages](const QString &reason) { showMessageLater(messages, reason); };
    events.write(QStringLiteral("Запуск станции: ") + versionText());
    if (!logRefusal.isEmpty()) {
        err << logRefusal << Qt::endl;
        messages.showMessage(logRefusal);
    }
    Station station(QDir::currentPath(), messages, events);
    boxes.setParentWindow(&station.mainWindow);
    int exitCode = 0;
    if (!endRequested) {
        station.show();
        if (const QString jobFile = stationJobFile(QCoreApplication::arguments().mid(1)); !jobFile.isEmpty()) {
            QTimer::singleShot(0, &station.mainWindow, [&station, &messages, jobFile] {
                runGuarded(messages, [&] { station.workflow.jobs.importJobOf(jobFile); });
            });
        }
        exitCode = QApplication::exec();
    }
    events.write(QStringLiteral("Останов станции"));
    return exitCode;
}
