#include "command_line.h"
#include "configure_machine.h"
#include "klaviatura.h"
#include "main_window.h"
#include "message_boxes.h"
#include "qt_russian_texts.h"
#include "station_context.h"
#include "station_database.h"
#include "station_lock.h"
#include "termination_signals.h"
#include "tool_modes.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    StationDatabase::prepareEmbeddedEngine();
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
    if (!installQtRussianTexts(application))
        err << "Varmet: Qt's Russian texts (qtbase_ru.qm, package qt6-translations-l10n) are not installed" << Qt::endl;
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
        err << refusal << Qt::endl;
        messages.showError(refusal);
        return 1;
    }
    StationContext station;
    TForm1 form1(station, messages);
    messages.setParentWindow(&form1);
    TKlaviatura klaviatura(form1.Channel, form1.ComPort, station.settings, form1.Timer1, messages, &form1);
    TConfigureMachine configureMachine(station.settings, station.state, form1.Channel, form1.IBDatabase1, station.trace,
                                       form1.Timer2, messages, form1.stickerDesigner(), &form1);
    form1.setSideWindows(&klaviatura, &configureMachine);
    if (endRequested)
        return 0;
    form1.show();
    return QApplication::exec();
}
