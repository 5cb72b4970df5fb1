// One real station in its own process for the office page's browser test:
// started in a start folder, its job button answering with the given job
// file, pressed once; it then cuts against its simulator until it is ended.
// Its messages are recorded and printed, never shown as boxes.

#include "app/named_control.h"
#include "app/station.h"
#include "core/event_log.h"
#include "database/station_database.h"
#include "tests/support/recording_messages.h"

#include <QApplication>
#include <QTextStream>
#include <QToolButton>

int main(int argc, char *argv[])
{
    StationDatabase::prepareEmbeddedEngine();
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        QTextStream(stderr) << "usage: line-station STARTDIR JOBFILE" << Qt::endl;
        return 2;
    }
    const QString &job = arguments.at(2);
    RecordingMessages messages;
    EventLog events;
    // The dialog answers at every click: it hands out a copy of its file.
    // NOLINTNEXTLINE(performance-no-automatic-move)
    Station station(arguments.at(1), messages, events, [job](const QString &) { return job; });
    namedControl<QToolButton>(station.mainWindow, QStringLiteral("jobButton")).click();
    QTextStream err(stderr);
    for (const QString &error : std::as_const(messages.errors))
        err << "line-station: " << error << Qt::endl;
    return QApplication::exec();
}
