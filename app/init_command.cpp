#include "init_command.h"

#include "default_template.h"
#include "schema.h"
#include "station_database.h"
#include "station_error.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTextStream>

namespace {

// Korvel.INI as the station's installers write it on Windows: CP1251, CR LF.
void writeIni(const InitOptions &options)
{
    const QString jobFolder = options.jobFolder.isEmpty() ? QDir(options.startDir).filePath(QStringLiteral("jobs"))
                                                          : QDir(options.jobFolder).absolutePath();
    const QString text =
        QStringLiteral("[MAIN]\r\narm=Станок 1\r\nsmeschenie=0\r\npatch=") + jobFolder + QStringLiteral("\r\n");
    QFile file(QDir(options.startDir).filePath(QStringLiteral("Korvel.INI")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw StationError(file.fileName() + QStringLiteral(": ") + file.errorString());
    QStringEncoder cp1251("windows-1251");
    file.write(cp1251.encode(text));
}

} // namespace

int runInitCommand(const InitOptions &options, QTextStream &out, QTextStream &err)
{
    try {
        if (!QDir().mkpath(options.startDir))
            throw StationError(QStringLiteral("Cannot create folder ") + options.startDir);
        const QString databasePath = QDir(options.startDir).absoluteFilePath(QStringLiteral("KV.GDB"));
        if (QFile::exists(databasePath))
            throw StationError(QStringLiteral("Database already exists, not overwritten: ") + databasePath);

        StationDatabase::createFile(databasePath);
        StationDatabase database;
        database.connect(databasePath, QString());
        createStationSchema(database);
        seedDemoSettings(database, options.comPort);
        database.disconnect();
        writeIni(options);
        writeDefaultStickerTemplate(options.startDir);
        out << "Created " << databasePath << Qt::endl;
        return 0;
    } catch (const StationError &error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}
