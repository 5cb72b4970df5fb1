#include "database/station_database.h"

#include "core/private_folder.h"
#include "core/station_error.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSaveFile>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// In one step, so that an engine starting in another process meanwhile never
// finds the file missing, and one that has it loaded keeps its own.
void replaceFile(const QString &target, const std::function<bool(const QString &)> &make)
{
    const QString made = target + QStringLiteral(".new");
    QFile::remove(made);
    if (!make(made) || ::rename(QFile::encodeName(made).constData(), QFile::encodeName(target).constData()) != 0)
        QFile::remove(made);
}

} // namespace

// The embedded engine reads its configuration from the folder named by
// FIREBIRD. In the engine's default mode one process holds a database file
// for itself, so gbak, isql-fb and a second Varmet (--import) could not open
// KV.GDB while the station runs. The station gives the engine a folder of its
// own whose firebird.conf sets the shared mode, next to the lock folder that
// every process on the file must share anyway; the engine's message file,
// plugin list and character sets stay the installed ones.
//
// The lock folder has a fixed name under the temporary folder, not the
// session's runtime folder: the nightly backup and the tools run without a
// session and must meet the station's locks. Anyone could make that name
// first, and the engine loads the libraries its plugins.conf names, so both
// folders are the user's alone and every file in them is written here.
void StationDatabase::prepareEmbeddedEngine()
{
    // Every connection calls this, and connections open on several threads.
    static QMutex preparing;
    const QMutexLocker locked(&preparing);
    const auto refuse = [](const QString &problem) {
        throw StationError(QStringLiteral("Встроенный движок базы данных не запускается, база данных не открыта: %1. "
                                          "Другой пользователь этого компьютера мог подложить туда свои файлы. Пусть "
                                          "администратор удалит эту папку (её удаляет и перезагрузка), затем "
                                          "перезапустите станцию.")
                               .arg(problem));
    };
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QString lockFolder = QDir::temp().filePath(QStringLiteral("varmet-firebird-%1").arg(::geteuid()));
        if (const QString problem = makePrivateFolder(lockFolder); !problem.isEmpty())
            refuse(problem);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(lockFolder));
    }
    if (!qEnvironmentVariableIsEmpty("FIREBIRD"))
        return;
    const QDir installed(QStringLiteral(VARMET_FIREBIRD_ROOT));
    const QDir engine(qEnvironmentVariable("FIREBIRD_LOCK") + QStringLiteral("/engine"));
    const QDir engineSets(engine.filePath(QStringLiteral("intl")));
    for (const QString &folder : {engine.path(), engineSets.path()}) {
        if (const QString problem = makePrivateFolder(folder); !problem.isEmpty())
            refuse(problem);
    }
    // Whatever is there is replaced, a link included.
    for (const QString &name :
         {QStringLiteral("firebird.msg"), QStringLiteral("plugins.conf"), QStringLiteral("databases.conf")}) {
        if (installed.exists(name))
            replaceFile(engine.filePath(name),
                        [&](const QString &made) { return QFile::link(installed.filePath(name), made); });
        else
            QFile::remove(engine.filePath(name));
    }
    // The engine loads its character sets only from a real copy inside its
    // root's intl folder, never through a link; its fbintl.conf names a
    // library too.
    const QDir installedSets(installed.filePath(QStringLiteral("intl")));
    for (const QString &name : installedSets.entryList(QDir::Files))
        replaceFile(engineSets.filePath(name),
                    [&](const QString &made) { return QFile::copy(installedSets.filePath(name), made); });
    // The client side of a server connection: only the secure remote
    // password logins (Srp256 first, Srp for a server left at Firebird's
    // default), never the legacy one that sends a weak hash of the password,
    // and an encrypted line or none at all. The embedded engine checks no
    // login and encrypts nothing.
    const QByteArray conf = QByteArrayLiteral("# Written by Varmet: several processes may open one database file.\n"
                                              "ServerMode = SuperClassic\n"
                                              "# Server connections: secure login and an encrypted line only.\n"
                                              "AuthClient = Srp256, Srp\n"
                                              "WireCrypt = Required\n");
    QSaveFile file(engine.filePath(QStringLiteral("firebird.conf")));
    // Without its configuration the engine keeps its default mode: the station
    // still works, only not beside the tools.
    if (!file.open(QIODevice::WriteOnly) || file.write(conf) != conf.size() || !file.commit())
        return;
    qputenv("FIREBIRD", QFile::encodeName(engine.path()));
}
