#include "app/report_command.h"

#include "core/start_folder.h"

#include "app/command_line.h"
#include "core/station_error.h"
#include "database/shift_report_reading.h"
#include "database/station_database.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

// A date given after flag; an error text when it does not parse.
QString readDate(const QStringList &arguments, const QString &flag, std::optional<QDate> &date)
{
    // Without the flag the date stays empty, which reportSpan takes as an open end.
    if (!arguments.contains(flag))
        return {};
    const QString text = optionValue(arguments, flag);
    date = parseReportDate(text);
    return date ? QString() : reportDateError(text);
}

void writeCsv(const QString &filePath, const ShiftReport &report)
{
    QFile file(filePath);
    // The write may only fill the file's buffer, so a full disk can first show at the flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(reportCsv(report)) < 0 || !file.flush())
        throw StationError(QStringLiteral("Файл отчёта не записан: ") + QDir::toNativeSeparators(filePath) +
                           QStringLiteral(" (") + file.errorString() + u')');
}

} // namespace

int runReportCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    std::optional<QDate> from;
    std::optional<QDate> to;
    for (const QString &problem :
         {readDate(arguments, QStringLiteral("--from"), from), readDate(arguments, QStringLiteral("--to"), to)}) {
        if (!problem.isEmpty()) {
            err << problem << Qt::endl;
            return 2;
        }
    }
    const QString startDir = startDirOf(arguments);
    try {
        StationDatabase database;
        const StartFolder folder(startDir);
        const DatabaseLocation location = folder.database();
        database.connect(location, folder.databaseLogin());
        // The breakage of the cuts the report counts: a plant's database on
        // its server shows the command every station's cuts, a station's own
        // file only that station's (a piece of another station found broken
        // here is that station's).
        const QString cutBy = location.onServer ? QString() : folder.stationName();
        const ShiftReport report = readShiftReport(database, reportSpan(from, to), cutBy);
        out << reportText(report);
        const QString csv = optionValue(arguments, QStringLiteral("--csv"));
        if (!csv.isEmpty())
            writeCsv(csv, report);
        return 0;
    } catch (const StationError &error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}
