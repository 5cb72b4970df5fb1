#include "app/init_command.h"
#include "labels/sticker_template_file.h"

#include "core/ini_file.h"

#include "core/station_error.h"
#include "core/station_name.h"
#include "database/plant_schema.h"
#include "database/schema.h"
#include "database/station_database.h"
#include "labels/default_template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTextStream>

namespace {

// Korvel.INI as the station's installers write it on Windows: CP1251, CR LF.
QByteArray iniFileBytes(const InitOptions &options)
{
    const QString jobFolder = options.jobFolder.isEmpty() ? QDir(options.startDir).filePath(QStringLiteral("jobs"))
                                                          : QDir(options.jobFolder).absolutePath();
    QString text = QStringLiteral("[MAIN]\r\narm=") + options.station + QStringLiteral("\r\nsmeschenie=0\r\npatch=") +
                   jobFolder + QStringLiteral("\r\n");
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

// Whether the database on the server is there: a missing one is made.
bool connectIfThere(StationDatabase &database, const DatabaseLocation &location, const DatabaseLogin &login)
{
    try {
        database.connect(location, login);
        return true;
    } catch (const StationError &error) {
        if (error.message().contains(QStringLiteral("No such file or directory")))
            return false;
        throw;
    }
}

QString plantStationNames(StationDatabase &database)
{
    QStringList names;
    for (const QSqlRecord &row : database.openQuery(
             QStringLiteral("select distinct STATION from PLANT_VARIABLES where STATION <> '' order by 1")))
        names << QStringLiteral("«%1»").arg(row.value(0).toString());
    return names.join(QStringLiteral(", "));
}

// The plant's database made or joined, up to this station's settings rows,
// which are added last (addStation): a failure before them leaves the plant
// as it was.
void openPlant(StationDatabase &database, const DatabaseLocation &location, const DatabaseLogin &login)
{
    DatabaseLogin unnamed = login;
    unnamed.station.clear();
    if (!connectIfThere(database, location, unnamed)) {
        // A server refuses to create over an existing database by itself.
        StationDatabase::create(location, login);
        database.connect(location, login);
        createStationSchema(database);
        convertToPlant(database, login.station);
        return;
    }
    // A database that stations of an earlier version shared becomes the
    // plant's here, over a connection that names no station: its job goes
    // to the station that used it last, not to this new one.
    if (plantVersion(database) == 0)
        upgradeStationSchema(database);
    database.connect(location, login);
    if (plantKnowsStation(database, login.station)) {
        throw StationError(QStringLiteral("В базе завода %1 уже есть станция «%2», ничего не создано. Дайте этой "
                                          "станции другое имя (--station ИМЯ). Станции этой базы: %3.")
                               .arg(location.connectionName, login.station, plantStationNames(database)));
    }
}

// What the command made, taken away again when a later step fails.
class MadeThings
{
public:
    explicit MadeThings(const QString &startDir) : m_startDir(startDir), m_madeFolder(!QFileInfo::exists(startDir)) {}
    void made(const QString &path) { m_files << path; }
    void done() { m_done = true; }
    ~MadeThings()
    {
        if (m_done)
            return;
        if (m_madeFolder) {
            QDir(m_startDir).removeRecursively();
            return;
        }
        for (const QString &path : std::as_const(m_files))
            QFile::remove(path);
    }
    MadeThings(const MadeThings &) = delete;
    MadeThings &operator=(const MadeThings &) = delete;

private:
    QString m_startDir;
    bool m_madeFolder;
    QStringList m_files;
    bool m_done = false;
};

} // namespace

int runInitCommand(const InitOptions &options, QTextStream &out, QTextStream &err)
{
    try {
        if (options.station.isEmpty() || options.station.size() > StationNameLimit)
            throw StationError(QStringLiteral("Имя станции (--station) пустое или длиннее %1 знаков, ничего не "
                                              "создано. Дайте станции короткое имя.")
                                   .arg(StationNameLimit));
        // Checked before anything is made, so a refused value leaves no half
        // start folder behind.
        const QByteArray ini = iniFileBytes(options);
        const DatabaseLocation location = databaseLocationOf(options.startDir, options.database);
        if (!location.onServer && QFile::exists(location.connectionName))
            throw StationError(alreadyThereText(QStringLiteral("база данных"), location.connectionName));
        // An installer's INI file (its server, password and printer) and
        // template are never replaced by the demo ones.
        const QString iniPath = stationIniPath(options.startDir);
        const QString templatePath = stickerTemplatePath(options.startDir);
        for (const QString &kept : {iniPath, templatePath}) {
            if (QFile::exists(kept))
                throw StationError(alreadyThereText(QStringLiteral("файл"), kept));
        }
        MadeThings made(options.startDir);
        if (!QDir().mkpath(options.startDir))
            throw StationError(QStringLiteral("Не удалось создать папку %1. Проверьте путь и права на запись.")
                                   .arg(QDir::toNativeSeparators(options.startDir)));

        DatabaseLogin login = options.login;
        login.station = options.station;
        StationDatabase database;
        if (location.onServer) {
            openPlant(database, location, login);
        } else {
            StationDatabase::create(location, login);
            made.made(location.connectionName);
            database.connect(location, login);
            createStationSchema(database);
        }
        made.made(iniPath);
        writeIni(options.startDir, ini);
        made.made(templatePath);
        writeDefaultStickerTemplate(options.startDir);
        // Last: the rows that give the station its place in a plant.
        seedDemoSettings(database, options.comPort);
        database.disconnect();
        made.done();
        out << QStringLiteral("Папка запуска станции создана, база данных: ") << location.connectionName << Qt::endl;
        if (location.onServer)
            out << QStringLiteral("Станция «%1» добавлена в базу завода.").arg(options.station) << Qt::endl;
        return 0;
    } catch (const StationError &error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}
