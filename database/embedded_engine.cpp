#include "database/station_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

#include <unistd.h>

// The embedded engine reads its configuration from the folder named by
// FIREBIRD. In the engine's default mode one process holds a database file
// for itself, so gbak, isql-fb and a second Varmet (--import) could not open
// KV.GDB while the station runs. The station gives the engine a folder of its
// own whose firebird.conf sets the shared mode, next to the lock folder that
// every process on the file must share anyway; the engine's message file,
// plugin list and character sets stay the installed ones.
void StationDatabase::prepareEmbeddedEngine()
{
    // Every connection calls this, and connections open on several threads.
    static QMutex preparing;
    const QMutexLocker locked(&preparing);
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QString lockFolder = QDir::temp().filePath(QStringLiteral("varmet-firebird-%1").arg(getuid()));
        QDir().mkpath(lockFolder);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(lockFolder));
    }
    if (!qEnvironmentVariableIsEmpty("FIREBIRD"))
        return;
    const QDir installed(QStringLiteral(VARMET_FIREBIRD_ROOT));
    const QDir engine(QFile::decodeName(qgetenv("FIREBIRD_LOCK")) + QStringLiteral("/engine"));
    for (const QString &name :
         {QStringLiteral("firebird.msg"), QStringLiteral("plugins.conf"), QStringLiteral("databases.conf")}) {
        if (installed.exists(name) && !QFileInfo(engine.filePath(name)).isSymLink())
            QFile::link(installed.filePath(name), engine.filePath(name));
    }
    // The engine loads its character sets only from a real copy inside its
    // root's intl folder, never through a link.
    const QDir installedSets(installed.filePath(QStringLiteral("intl")));
    const QDir engineSets(engine.filePath(QStringLiteral("intl")));
    QDir().mkpath(engineSets.path());
    for (const QString &name : installedSets.entryList(QDir::Files)) {
        const QFileInfo copy(engineSets.filePath(name));
        if (copy.size() != QFileInfo(installedSets.filePath(name)).size()) {
            QFile::remove(copy.filePath());
            QFile::copy(installedSets.filePath(name), copy.filePath());
        }
    }
    const QByteArray conf = QByteArrayLiteral("# Written by Varmet: several processes may open one database file.\n"
                                              "ServerMode = SuperClassic\n");
    QFile current(engine.filePath(QStringLiteral("firebird.conf")));
    if (!current.open(QIODevice::ReadOnly) || current.readAll() != conf) {
        QSaveFile file(engine.filePath(QStringLiteral("firebird.conf")));
        // Without its folder the engine keeps its default mode: the station
        // still works, only not beside the tools.
        if (!file.open(QIODevice::WriteOnly) || file.write(conf) != conf.size() || !file.commit())
            return;
    }
    qputenv("FIREBIRD", QFile::encodeName(engine.path()));
}
