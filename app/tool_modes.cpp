#include "tool_modes.h"

#include "headless_import.h"
#include "init_command.h"
#include "report_command.h"

#include <QDir>
#include <QTextStream>

namespace {

int initDatabase(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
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

int import(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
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

} // namespace

int runToolMode(StartMode mode, const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (mode) {
    case StartMode::InitDatabase:
        return initDatabase(arguments, out, err);
    case StartMode::Import:
        return import(arguments, out, err);
    case StartMode::Report:
        return runReportCommand(arguments, out, err);
    case StartMode::Help:
        out << usageText() << Qt::endl;
        return 0;
    case StartMode::Version:
        out << versionText() << Qt::endl;
        return 0;
    case StartMode::Station:
        break;
    }
    err << usageText() << Qt::endl;
    return 2;
}
