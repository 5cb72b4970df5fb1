#include "app/qt_russian_texts.h"
#include "core/station_error.h"
#include "station_scenario.h"

#include <QApplication>
#include <QTextStream>

// station-screenshots IMAGEDIR: the pictures of the guides, from the real
// windows (run it headless with QT_QPA_PLATFORM=offscreen).
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varmet"));
    QTextStream err(stderr);
    // The station's windows as the operator sees them, whatever LANG says.
    if (const QString warning = useRussianForQt(application); !warning.isEmpty())
        err << warning << Qt::endl;
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        err << "usage: station-screenshots IMAGEDIR" << Qt::endl;
        return 2;
    }
    try {
        takeStationScreenshots({QString::fromUtf8(VARMET_EXECUTABLE), QString::fromUtf8(AXIS_SIMULATOR_EXECUTABLE),
                                QString::fromUtf8(SAMPLE_JOB_DIR), arguments.at(1)});
    } catch (const StationError &error) {
        err << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
