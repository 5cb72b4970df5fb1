#include "jobs/headless_import.h"

#include "core/start_folder.h"

#include "core/list_field.h"
#include "core/station_error.h"
#include "core/trace_log.h"
#include "database/schema.h"
#include "database/station_database.h"
#include "jobs/job_import.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>
#include <QTextStream>

namespace {

int positionCount(StationDatabase &database, int orderId)
{
    const QList<QSqlRecord> rows =
        database.openQuery(QStringLiteral("select count(*) from coordinates c where c.grordersid = ?"), {orderId});
    // No row counts as no positions.
    return rows.isEmpty() ? 0 : rows.constFirst().value(0).toInt();
}

} // namespace

int runHeadlessImport(const QString &jobFolder, const QString &startDir, QTextStream &out, QTextStream &err)
{
    const QFileInfo chosen(jobFolder);
    const QString folder = chosen.isFile() ? chosen.absolutePath() : chosen.absoluteFilePath();
    TraceLog trace;
    // Refused labels are the only trace lines an operator needs to see here.
    QObject::connect(&trace, &TraceLog::lineAppended, [&err](const QString &line) {
        if (line.startsWith(QStringLiteral("error--")))
            err << line << Qt::endl;
    });
    try {
        StationDatabase database;
        const StartFolder station(startDir);
        database.connect(station.database(), station.stationLogin());
        // The job file is kept with the orders: a database from before that
        // table gets it here, as it would at the station's next start.
        upgradeStationSchema(database);
        const ImportedJob imported =
            importJobFolder(database, trace, folder, {}, chosen.isFile() ? chosen.absoluteFilePath() : QString());
        for (const StoredOrder &order : imported.orders)
            out << order.id << '\t' << listField(order.name) << '\t' << positionCount(database, order.id) << Qt::endl;
        if (imported.refusedLabels > 0) {
            err << refusedLabelsNotice(imported.refusedLabels) << Qt::endl;
            return HeadlessImportLostLabels;
        }
        return 0;
    } catch (const StationError &error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}
