#include "init_command.h"
#include "main_window.h"
#include "message_boxes.h"
#include "station_context.h"
#include "station_database.h"

#include <QApplication>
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
    err << "usage: Varmet [--init-db DIR [--comport DEVICE] [--job-folder DIR]]" << Qt::endl;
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

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varmet"));
    StationContext station;
    MessageBoxes messages;
    TForm1 form1(station, messages);
    messages.setParentWindow(&form1);
    form1.show();
    return QApplication::exec();
}
