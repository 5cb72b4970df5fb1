#include "app/init_command.h"
#include "labels/sticker_template_file.h"

#include "core/ini_file.h"

#include "core/station_error.h"
#include "database/schema.h"
#include "database/station_database.h"
#include "labels/default_template.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTextStream>

namespace {

// Korvel.INI as the station's installers write it on Windows: CP1251, CR LF.
QByteArray iniFileBytes(const InitOptions &options)
{
    const QString jobFolder = options.jobFolder.isEmpty() ? QDir(options.startDir).filePath(QStringLiteral("jobs"))
                                                          : QDir(options.jobFolder).absolutePath();
    QString text =
        QStringLiteral("[MAIN]\r\narm=Станок 1\r\nsmeschenie=0\r\npatch=") + jobFolder + QStringLiteral("\r\n");
    if (!options.printer.isEmpty())
        text += QStringLiteral("printer=") + options.printer + QStringLiteral("\r\n");
    if (!options.database.isEmpty())
        text += QStringLiteral("database=") + options.database + QStringLiteral("\r\nuser=") + options.login.user +
                QStringLiteral("\r\npassword=") + options.login.password + QStringLiteral("\r\n");
    QStringEncoder cp1251("windows-1251");
    QByteArray bytes = cp1251.encode(text);
    // A character CP1251 lacks would be written as "?": a wrong folder or queue.
    if (cp1251.hasError())
        throw StationError(QStringLiteral("Korvel.INI не создан: кодировка Windows-1251 не передаёт знаки в \"%1\". "
                                          "Назовите папку и принтер латиницей или кириллицей.")
                               .arg(jobFolder + u' ' + options.printer));
    return bytes;
}

void writeIni(const QString &startDir, const QByteArray &bytes)
{
    QFile file(QDir(startDir).filePath(QStringLiteral("Korvel.INI")));
    // It may hold the server's password: for the operator's account only.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(bytes) != bytes.size())
        throw StationError(QStringLiteral("Не удалось записать %1. Проверьте права на папку запуска.\n%2")
                               .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
}

// A start folder that holds an installation is refused whole: the station is
// started in it as it is, or a new one is made elsewhere.
QString alreadyThereText(const QString &what, const QString &path)
{
    return QStringLiteral("Папка уже настроена, ничего не перезаписано: уже есть %1 %2. Запустите станцию в этой "
                          "папке или укажите для --init-db новую папку.")
        .arg(what, QDir::toNativeSeparators(path));
}

} // namespace

int runInitCommand(const InitOptions &options, QTextStream &out, QTextStream &err)
{
    try {
        // Checked before anything is made, so a refused value leaves no half
        // start folder behind.
        const QByteArray ini = iniFileBytes(options);
        if (!QDir().mkpath(options.startDir))
            throw StationError(QStringLiteral("Не удалось создать папку %1. Проверьте путь и права на запись.")
                                   .arg(QDir::toNativeSeparators(options.startDir)));
        const DatabaseLocation location = databaseLocationOf(options.startDir, options.database);
        if (!location.onServer && QFile::exists(location.connectionName))
            throw StationError(alreadyThereText(QStringLiteral("база данных"), location.connectionName));
        // An installer's INI file (its server, password and printer) and
        // template are never replaced by the demo ones.
        for (const QString &kept : {stationIniPath(options.startDir), stickerTemplatePath(options.startDir)}) {
            if (QFile::exists(kept))
                throw StationError(alreadyThereText(QStringLiteral("файл"), kept));
        }

        // A server refuses to create over an existing database by itself.
        StationDatabase::create(location, options.login);
        StationDatabase database;
        database.connect(location, options.login);
        createStationSchema(database);
        seedDemoSettings(database, options.comPort);
        database.disconnect();
        writeIni(options.startDir, ini);
        writeDefaultStickerTemplate(options.startDir);
        out << QStringLiteral("Папка запуска станции создана, база данных: ") << location.connectionName << Qt::endl;
        return 0;
    } catch (const StationError &error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}
