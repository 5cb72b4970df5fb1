// One real station in its own process for the office page's browser test:
// started in a start folder, its job button answering with the given job
// file, pressed once; it then cuts against its simulator until it is ended.
// Its messages are printed as they come, never shown as boxes, and so is
// every stretch of half a second or more in which its event loop did not run:
// a station held up that long can miss the saw's pulse on a loaded machine.

#include "app/named_control.h"
#include "app/station.h"
#include "core/event_log.h"
#include "core/operator_messages.h"
#include "database/station_database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTime>
#include <QTimer>
#include <QToolButton>

namespace {

// Each message on standard error at once, stamped with the time: a station
// that stops cutting says why while the test still runs.
void print(const QString &text)
{
    QTextStream(stderr) << "line-station " << QTime::currentTime().toString(u"HH:mm:ss.zzz") << ": " << text
                        << Qt::endl;
}

class PrintedMessages : public OperatorMessages
{
public:
    void showError(const QString &text) override { print(text); }
    void showMessage(const QString &text) override { print(text); }
};

} // namespace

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
    PrintedMessages messages;
    EventLog events;
    // The dialog answers at every click: it hands out a copy of its file.
    // NOLINTNEXTLINE(performance-no-automatic-move)
    Station station(arguments.at(1), messages, events, [job](const QString &) { return job; });
    namedControl<QToolButton>(station.mainWindow, QStringLiteral("jobButton")).click();

    QElapsedTimer sinceLastTurn;
    sinceLastTurn.start();
    QTimer stallWatch;
    QObject::connect(&stallWatch, &QTimer::timeout, [&sinceLastTurn] {
        if (const qint64 gapMs = sinceLastTurn.restart(); gapMs >= 500)
            print(QStringLiteral("event loop held up for %1 ms").arg(gapMs));
    });
    stallWatch.start(100);
    return QApplication::exec();
}
