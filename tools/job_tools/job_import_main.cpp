#include "headless_import.h"
#include "station_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// job_import JOBFOLDER [STARTDIR]: the station's folder import without a
// window, for scripts and benchmarks. STARTDIR defaults to the current folder.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    StationDatabase::prepareEmbeddedEngine();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 3) {
        err << "usage: job_import JOBFOLDER [STARTDIR]" << Qt::endl;
        return 2;
    }
    const QString startDir = arguments.size() == 3 ? arguments.at(2) : QDir::currentPath();
    return runHeadlessImport(arguments.at(1), startDir, out, err);
}
