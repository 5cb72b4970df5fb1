/*
 * Makes a start folder by running the built station once with --init-db, then gives tests ways to
 * query its database, replace its INI and snapshot a folder. The constructor stops at the first
 * step that fails, leaving the reason in m_error and m_valid false, so isValid() comes before any
 * other use. Executables and the sample job are looked up under the directory named by
 * VARMET_BINARY_DIR.
 */
#include "temp_station.h"

#include "database/station_database.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

QString builtExecutable(const QString &name)
{
    const QString root = qEnvironmentVariable("VARMET_BINARY_DIR");
    const QStringList candidates = {
        QDir(root).filePath(QStringLiteral("app/") + name),
        QDir(root).filePath(QStringLiteral("tools/") + name),
        QDir(root).filePath(name),
    };
    // The first hit wins: a name present under both app/ and tools/ gives the one in app/.
    for (const QString &candidate : candidates) {
        if (QFile::exists(candidate))
            return candidate;
    }
    return {};
}

QString sampleJobFolder()
{
    return QDir(qEnvironmentVariable("VARMET_BINARY_DIR")).filePath(QStringLiteral("sample-job"));
}

TempStation::TempStation()
{
    // The same lock folder as the station processes this test starts.
    StationDatabase::prepareEmbeddedEngine();
    const QString varmet = builtExecutable(QStringLiteral("Varmet"));
    if (varmet.isEmpty()) {
        m_error = QStringLiteral("Varmet executable not found (VARMET_BINARY_DIR not set?)");
        return;
    }
    QProcess init;
    if (m_port.path().isEmpty()) {
        m_error = QStringLiteral("no pseudo-terminal for the station's port");
        return;
    }
    // m_port is a member, so the pseudo-terminal behind this path stays open as long as the folder
    // is in use.
    init.start(varmet, {QStringLiteral("--init-db"), m_dir.path(), QStringLiteral("--comport"), m_port.path()});
    if (!init.waitForFinished(60000) || init.exitCode() != 0) {
        m_error = QString::fromUtf8(init.readAllStandardError());
        return;
    }
    m_valid = true;
}

QString TempStation::databasePath() const
{
    return path(QStringLiteral("KV.GDB"));
}

QString TempStation::path(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

QString TempStation::isql(const QString &script) const
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                           QStringLiteral("-ch"), QStringLiteral("UTF8"), databasePath()});
    isql.write(script.toUtf8());
    // The leading newline puts exit; on a line of its own even when the script ends without one.
    isql.write("\nexit;\n");
    isql.closeWriteChannel();
    isql.waitForFinished(60000);
    return QString::fromUtf8(isql.readAllStandardOutput()) + QString::fromUtf8(isql.readAllStandardError());
}

void TempStation::writeIni(const QString &text) const
{
    QFile file(path(QStringLiteral("Korvel.INI")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

QMap<QString, QByteArray> folderContents(const QString &dir)
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // Keys are relative to dir, so snapshots of two different folders can be compared too; a
        // file that can't be opened keeps its key and so still differs from a missing one.
        contents.insert(QDir(dir).relativeFilePath(file.fileName()),
                        file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable"));
    }
    return contents;
}
