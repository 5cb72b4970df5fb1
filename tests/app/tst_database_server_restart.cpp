#include "core/event_log.h"
#include "sample_job_window.h"
#include "tests/labels/sticker_checks.h"
#include "tests/support/firebird_server.h"
#include "tests/support/recording_messages.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

// A station whose database lives on a Firebird server of the test's own,
// cutting against the simulated axis, while that server stops mid-order and
// starts again: the stop goes on moving, the cuts and the stickers wait for
// the server and go out once each when it is back, and the operator is told
// once.
class TestDatabaseServerRestart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // The machine as in the on-server runs: saw out long enough that the
    // cut is seen between the stop's sends.
    SimulatorProcess m_simulator{{QStringLiteral("--auto"), QStringLiteral("--motion-scale"), QStringLiteral("50"),
                                  QStringLiteral("--material-delay"), QStringLiteral("50"),
                                  QStringLiteral("--cut-delay"), QStringLiteral("50"), QStringLiteral("--saw-out"),
                                  QStringLiteral("800")}};

    QString initOn(const FirebirdServer &server, const QString &database)
    {
        return server.initStation(m_folder.path(), database, {QStringLiteral("--comport"), m_simulator.device()});
    }

    // The stickers go to a folder of PDF files in the start folder. The INI
    // file's bytes are kept as they are: its texts may be in windows-1251.
    void printToFolder()
    {
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("stickers")));
        QFile ini(QDir(m_folder.path()).filePath(QStringLiteral("Korvel.INI")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = ini.readAll().split('\n');
        ini.close();
        lines.removeIf([](const QByteArray &line) { return line.toLower().startsWith("printer="); });
        const auto main = std::find_if(lines.begin(), lines.end(),
                                       [](const QByteArray &line) { return line.trimmed().toUpper() == "[MAIN]"; });
        QVERIFY(main != lines.end());
        lines.insert(main + 1, "printer=stickers");
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(lines.join('\n'));
    }

    QStringList stickerFiles() const
    {
        return QDir(QDir(m_folder.path()).filePath(QStringLiteral("stickers")))
            .entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }

    static int linesWith(const QString &logPath, const QString &text)
    {
        QFile log(logPath);
        if (!log.open(QIODevice::ReadOnly))
            return -1;
        return int(QString::fromUtf8(log.readAll()).count(text));
    }

private slots:
    void stationCutsOnWhileTheServerRestarts()
    {
        FirebirdServer server;
        if (!server.error().isEmpty())
            QSKIP(qPrintable(server.error()));
        QVERIFY2(m_simulator.error().isEmpty(), qPrintable(m_simulator.error()));
        const QString database = server.address(QStringLiteral("line.fdb"));
        const QString initError = initOn(server, database);
        QVERIFY2(initError.isEmpty(), qPrintable(initError));
        printToFolder();

        RecordingMessages messages;
        EventLog events;
        QCOMPARE(events.open(EventLog::folderIn(m_folder.path())), QString());
        const std::unique_ptr<Station> station = startWithSampleJob(m_folder.path(), messages, events);
        QCOMPARE(messages.errors, QStringList());
        QVERIFY(importJob(*station));
        QCOMPARE(messages.errors, QStringList());
        const QListWidget &positions = mainControl<QListWidget>(*station, "positionList");
        const QLabel &indicator = mainControl<QLabel>(*station, "databaseIndicator");
        QTRY_VERIFY_WITH_TIMEOUT(positions.currentRow() >= 2, 60000);

        server.stop();
        // The machine goes on: three more positions while the server is away.
        const int rowAtStop = positions.currentRow();
        QTRY_VERIFY_WITH_TIMEOUT(positions.currentRow() >= rowAtStop + 3, 60000);
        QVERIFY(station->databaseSupervisor.lost());
        QCOMPARE(indicator.text(), QStringLiteral("База данных: нет"));
        QVERIFY(station->cutWriter.waitingCount() > 0);
        QVERIFY(station->stickerReport.waitingCount() > 0);

        QVERIFY2(server.start(), qPrintable(server.error()));
        QTRY_VERIFY_WITH_TIMEOUT(!station->databaseSupervisor.lost(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(station->cutWriter.waitingCount(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(station->stickerReport.waitingCount(), 0, 10000);
        QCOMPARE(indicator.text(), QStringLiteral("База данных"));

        // Two more positions with the server back, then the machine stands.
        const int rowAtReturn = positions.currentRow();
        QTRY_VERIFY_WITH_TIMEOUT(positions.currentRow() >= rowAtReturn + 2, 60000);
        m_simulator.input("estop 1");
        const Station &line = *station;
        QTRY_VERIFY_WITH_TIMEOUT(!line.workflow.session.piece() && !line.channel.sequenceRunning() &&
                                     !line.workflow.sequencer.positionRunning() && line.cutWriter.waitingCount() == 0,
                                 20000);

        // One notice for the whole outage; no print or record failure.
        QVERIFY2(messages.errors.size() == 1, qPrintable(messages.errors.join(u'\n')));
        QVERIFY2(messages.errors.first().startsWith(QStringLiteral("Нет связи с сервером базы данных: ")),
                 qPrintable(messages.errors.first()));
        QVERIFY(station->failureNotice.text().isEmpty());
        // The event log is written on its own thread.
        QTRY_COMPARE(linesWith(events.filePath(), QStringLiteral("Нет связи с сервером базы данных: сбой прошёл")), 1);
        QCOMPARE(linesWith(events.filePath(), QStringLiteral("Нет связи с сервером базы данных (")), 1);

        // Every cut recorded once, as the session marked them.
        const auto scalar = [&server, &database](const QString &sql) {
            return server.isql(database, QStringLiteral("set heading off;\n") + sql).trimmed();
        };
        const QString cuts = QStringLiteral("from cuts where order_name = '240117' and outcome = 'cut';");
        QCOMPARE(scalar(QStringLiteral("select count(*) ") + cuts).toInt(), station->workflow.session.cutCount());
        QCOMPARE(scalar(QStringLiteral("select count(*) - count(distinct position_num) ") + cuts), QStringLiteral("0"));
        QVERIFY(station->workflow.session.cutCount() >= rowAtReturn + 1);

        // One sticker per position made current, in the order they came.
        const QStringList stickers = stickerFiles();
        QCOMPARE(stickers.size(), positions.currentRow() + 1);
        if (!hasTool(QStringLiteral("pdftotext")))
            QSKIP("pdftotext is needed to read the stickers: install poppler-utils (scripts/install-deps.sh)");
        const QList<OrderPosition> &order = station->workflow.session.positions();
        for (int i = 0; i < stickers.size(); ++i) {
            // The sticker shows the piece's size, length first.
            const QString size = QString::number(double(*order.at(i).targetMm)) + u'x';
            const QString text =
                pdfPageText(QDir(m_folder.path()).filePath(QStringLiteral("stickers/") + stickers.at(i)), 1);
            QVERIFY2(text.contains(size), qPrintable(QString::number(i) + u' ' + size + u' ' + text));
        }
    }
};

QTEST_MAIN(TestDatabaseServerRestart)
#include "tst_database_server_restart.moc"
