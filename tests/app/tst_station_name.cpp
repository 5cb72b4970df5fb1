/*
 * Runs a station once per table row, with the row's name written into Korvel.INI beforehand,
 * because the name is read when the station is constructed. The resulting name is then followed
 * through the operator notice, the window title, the presence row and a cut record, each compared
 * with the same expected text. The last two are read back from the station's own database.
 */
#include "app/station.h"
#include "core/event_log.h"
#include "database/cut_record.h"
#include "database/station_presence.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"

#include <QTest>

// The station's name from Korvel.INI goes into the cut record and the
// office page's station row, both of which hold at most 255 windows-1251
// characters.
class TestStationName : public QObject
{
    Q_OBJECT
private slots:
    void theRecordAndThePageKeepAStorableName_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("notices");
        QTest::newRow("ordinary") << QStringLiteral("Станок 1") << QStringLiteral("Станок 1") << 0;
        QTest::newRow("255 characters") << QString(255, u'Ж') << QString(255, u'Ж') << 0;
        // The last 45 characters are dropped, and the operator is told once.
        QTest::newRow("300 characters") << QString(300, u'Ж') << QString(255, u'Ж') << 1;
        QTest::newRow("outside windows-1251") << QStringLiteral("Станок 日本") << QStringLiteral("Станок ??") << 1;
        // A character beyond the basic plane is one "?", not two.
        QTest::newRow("surrogate pair") << QStringLiteral("Станок \U0001F600 2") << QStringLiteral("Станок ? 2") << 1;
    }

    void theRecordAndThePageKeepAStorableName()
    {
        QFETCH(QString, written);
        QFETCH(QString, stored);
        QFETCH(int, notices);

        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        folder.writeIni(QStringLiteral("[MAIN]\r\narm=%1\r\nsmeschenie=0\r\npatch=%2\r\n")
                            .arg(written, folder.path(QStringLiteral("jobs"))));
        RecordingMessages messages;
        EventLog events;
        Station station(folder.dir(), messages, events);

        // Errors and plain messages are pooled, so the notice counts whichever way it was shown,
        // and unrelated messages do not.
        const QStringList told = (messages.errors + messages.messages).filter(QStringLiteral("Имя станции"));
        QCOMPARE(told.size(), notices);
        if (notices > 0)
            QVERIFY2(told.first().contains(QStringLiteral("«%1»").arg(stored)), qPrintable(told.first()));
        // The space matters: an uncut name of 300 letters also starts with the 255 expected ones,
        // but its 256th character is a letter.
        QVERIFY(station.mainWindow.windowTitle().startsWith(stored + u' '));

        const auto rowStored = [&station, &stored] {
            const QList<ReportedPresence> rows = readStationPresences(station.database);
            return rows.size() == 1 && rows.first().presence.station == stored;
        };
        // The wait keeps the event loop running and queries the table afresh on each try.
        QTRY_VERIFY_WITH_TIMEOUT(rowStored(), 30000);

        const QDateTime now = QDateTime::currentDateTime();
        // The name comes from the start folder object, not from the table row, so the record gets
        // what the station itself would use.
        writeCutEntry(station.database, {now, station.startFolder.stationName(), QStringLiteral("240117"), 1, 850, 8500,
                                         PositionOutcome::Cut, 4, QString()});
        const QList<CutEntry> cuts = readCutEntries(station.database, now.addSecs(-1), now.addSecs(1));
        QCOMPARE(cuts.size(), 1);
        QCOMPARE(cuts.first().station, stored);
    }
};

QTEST_MAIN(TestStationName)
#include "tst_station_name.moc"
