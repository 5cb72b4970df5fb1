#include "core/station_error.h"
#include "database/station_database.h"
#include "tests/support/temp_station.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// The embedded engine's folders under the temporary folder, as another
// account on the computer could have left them before the station starts.
class EngineFolderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    QByteArray m_savedTemp;

    QString lockFolder() const { return m_temp.filePath(QStringLiteral("varmet-firebird-%1").arg(::geteuid())); }

    static void write(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    static int modeOf(const QString &path)
    {
        struct stat entry
        {
        };
        return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 ? int(entry.st_mode & 07777) : -1;
    }

    static void makeFolder(const QString &path, int mode)
    {
        QVERIFY(QDir().mkpath(path));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    }

private slots:
    void init()
    {
        QVERIFY(m_temp.isValid());
        m_savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        qunsetenv("FIREBIRD_LOCK");
        qunsetenv("FIREBIRD");
    }

    void cleanup()
    {
        QDir(lockFolder()).removeRecursively();
        QFile::remove(lockFolder());
        qputenv("TMPDIR", m_savedTemp);
    }

    // What is found where the engine's folders go, and the name a refusal
    // must give: a folder nobody else can write is used, anything else is
    // refused before the engine reads a file from it.
    void hostileFolderIsRefused_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QString>("named");
        QTest::newRow("link in place of the lock folder") << "lock-link"
                                                          << "";
        QTest::newRow("link in place of the engine folder") << "engine-link"
                                                            << "/engine";
        QTest::newRow("file in place of the lock folder") << "lock-file"
                                                          << "";
        QTest::newRow("lock folder open to all (0777)") << "lock-0777"
                                                        << "";
        QTest::newRow("lock folder writable by its group (0770)") << "lock-0770"
                                                                  << "";
        QTest::newRow("engine folder open to all (0777)") << "engine-0777"
                                                          << "/engine";
        QTest::newRow("lock folder of another user") << "lock-nobody"
                                                     << "";
        QTest::newRow("engine folder of another user") << "engine-nobody"
                                                       << "/engine";
    }

    void hostileFolderIsRefused()
    {
        QFETCH(QString, plant);
        QFETCH(QString, named);
        // Where a link leads: a folder of the attacker's with a plugin list.
        const QString elsewhere = m_temp.filePath(QStringLiteral("elsewhere"));
        makeFolder(elsewhere, 0700);
        write(elsewhere + QStringLiteral("/plugins.conf"), "Plugin = Planted {\n Module = /tmp/planted.so\n}\n");
        const QString lock = lockFolder();
        const QString engine = lock + QStringLiteral("/engine");
        const QString target = plant.startsWith(QStringLiteral("lock")) ? lock : engine;
        if (target == engine)
            makeFolder(lock, 0700);
        if (plant.endsWith(QStringLiteral("link"))) {
            QVERIFY(QFile::link(elsewhere, target));
        } else if (plant.endsWith(QStringLiteral("file"))) {
            write(target, "planted");
        } else if (plant.endsWith(QStringLiteral("nobody"))) {
            if (::geteuid() != 0)
                QSKIP("A folder of another user needs root to make (chown to nobody); CI runs as root.");
            makeFolder(target, 0700);
            QVERIFY(::chown(QFile::encodeName(target).constData(), 65534, 65534) == 0);
        } else {
            makeFolder(target, plant.endsWith(QStringLiteral("0777")) ? 0777 : 0770);
        }

        try {
            StationDatabase::prepareEmbeddedEngine();
            QFAIL("the engine's folder was accepted");
        } catch (const StationError &error) {
            QVERIFY2(error.message().contains(lock + named), qPrintable(error.message()));
            QVERIFY2(!error.message().contains(QStringLiteral("Korvel.INI")), qPrintable(error.message()));
        }
        QVERIFY(qEnvironmentVariableIsEmpty("FIREBIRD"));
        // Nothing written through a link.
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("plugins.conf")});
    }

    // The station's own folders: one left at 0755 by an older station is
    // closed to others, and every configuration file the engine reads is the
    // station's, whatever was there before.
    void ownFolderIsClosedAndItsFilesRewritten_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("none yet") << -1;
        QTest::newRow("left at 0755") << 0755;
        QTest::newRow("private 0700") << 0700;
    }

    void ownFolderIsClosedAndItsFilesRewritten()
    {
        QFETCH(int, mode);
        const QString lock = lockFolder();
        const QString engine = lock + QStringLiteral("/engine");
        if (mode >= 0) {
            makeFolder(engine + QStringLiteral("/intl"), mode);
            makeFolder(engine, mode);
            makeFolder(lock, mode);
            const QByteArray planted = "Plugin = Planted {\n Module = /tmp/planted.so\n}\n";
            write(engine + QStringLiteral("/plugins.conf"), planted);
            write(engine + QStringLiteral("/intl/fbintl.conf"), planted);
            write(engine + QStringLiteral("/firebird.conf"), planted);
        }

        StationDatabase::prepareEmbeddedEngine();

        QCOMPARE(qEnvironmentVariable("FIREBIRD_LOCK"), lock);
        QCOMPARE(qEnvironmentVariable("FIREBIRD"), engine);
        for (const QString &folder : {lock, engine, QString(engine + QStringLiteral("/intl"))})
            QCOMPARE(modeOf(folder), 0700);
        const QDir installed(QStringLiteral(VARMET_FIREBIRD_ROOT));
        QCOMPARE(QFileInfo(engine + QStringLiteral("/plugins.conf")).symLinkTarget(),
                 installed.filePath(QStringLiteral("plugins.conf")));
        QFile sets(engine + QStringLiteral("/intl/fbintl.conf"));
        QFile installedSets(installed.filePath(QStringLiteral("intl/fbintl.conf")));
        QVERIFY(sets.open(QIODevice::ReadOnly) && installedSets.open(QIODevice::ReadOnly));
        QCOMPARE(sets.readAll(), installedSets.readAll());
        QFile conf(engine + QStringLiteral("/firebird.conf"));
        QVERIFY(conf.open(QIODevice::ReadOnly));
        QVERIFY(conf.readAll().contains("ServerMode = SuperClassic"));
    }

    // End to end, in a process of the station's own: a plugin list in the
    // engine's folder names a library that leaves a marker when it is loaded.
    // Given by the installer as the engine's root (FIREBIRD), the list is
    // used and the library loaded, which shows that the marker works; found
    // in the station's own folder, the list is replaced before the engine
    // starts and nothing of it is loaded.
    void plantedPluginIsNeverLoaded_data()
    {
        QTest::addColumn<bool>("givenAsEngineRoot");
        QTest::newRow("planted in the station's folder") << false;
        QTest::newRow("the installer's engine root") << true;
    }

    void plantedPluginIsNeverLoaded()
    {
        QFETCH(bool, givenAsEngineRoot);
        const QString lock = lockFolder();
        const QString engine = lock + QStringLiteral("/engine");
        makeFolder(engine + QStringLiteral("/intl"), 0700);
        makeFolder(engine, 0700);
        makeFolder(lock, 0700);
        write(engine + QStringLiteral("/plugins.conf"), "Plugin = Engine12 {\n Module = " PLANTED_PLUGIN "\n}\n");
        const QString row = givenAsEngineRoot ? QStringLiteral("given") : QStringLiteral("planted");
        const QString marker = m_temp.filePath(QStringLiteral("marker-") + row);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), m_temp.path());
        environment.remove(QStringLiteral("FIREBIRD_LOCK"));
        environment.remove(QStringLiteral("FIREBIRD"));
        if (givenAsEngineRoot)
            environment.insert(QStringLiteral("FIREBIRD"), engine);
        environment.insert(QStringLiteral("VARMET_PLANTED_MARKER"), marker);

        QProcess init;
        init.setProcessEnvironment(environment);
        init.start(builtExecutable(QStringLiteral("Varmet")),
                   {QStringLiteral("--init-db"), m_temp.filePath(QStringLiteral("station-") + row)});
        QVERIFY(init.waitForFinished(60000));
        QCOMPARE(QFile::exists(marker), givenAsEngineRoot);
        if (!givenAsEngineRoot)
            QVERIFY2(init.exitCode() == 0, init.readAllStandardError().constData());
    }
};

QTEST_GUILESS_MAIN(EngineFolderTest)
#include "tst_engine_folder.moc"
