/*
 * Drives the machine settings window through real clicks and typed text, and checks each outcome
 * in up to four places: the widgets, the settings in memory, the rows in the database and the
 * commands recorded on the line. Each test gets a fresh station on its own copy of one prepared
 * database, with the set-up traffic already cleared away. Tests often change the settings in
 * memory first and then show the window, since a show is what fills the boxes. Commands go out
 * through a scheduler, so a test has to settle it before it compares the whole sequence.
 */
#include "controller/command_channel.h"
#include "core/station_settings.h"
#include "core/station_timer.h"
#include "core/trace_log.h"
#include "database/settings_store.h"
#include "database/station_database.h"
#include "dialogs/clickable_label.h"
#include "dialogs/machine_settings_window.h"
#include "tests/dialogs/touch_checks.h"
#include "tests/support/recording_link.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <memory>

namespace {

// Expected text when a store fails while closing the window or clicking an option box. It is
// compared whole, so it has to match the window's own wording letter for letter.
const QString labelTransactionError = QStringLiteral("Ошибка транзакции печати этикеток");

// The settings window on a real start folder: the demo settings of the init
// command (zero 0, maximum length 6000, speed 12500, homing speed 3000,
// homing acceleration 5000, jitter 2, NEXT "1", KONVERT "0", PRNE "1"), a
// recording line in place of the port, and the timers of the main window.
struct SettingsStation
{
    // The body runs after all the members are built, so the window already exists when the
    // settings are loaded. That works because the window shows what this same settings object
    // holds at the time of a show.
    explicit SettingsStation(const QString &databasePath) : path(databasePath)
    {
        database.connect(path);
        loadStationSettings(database, settings);
    }

    // Reads the database into a fresh object and leaves the shared settings alone, so a test can
    // tell what was really stored from what is only in memory.
    StationSettings reloaded()
    {
        StationSettings next;
        loadStationSettings(database, next);
        return next;
    }

    // The values of every row that the loader reads as this key.
    QStringList rows(const QString &key)
    {
        // The list keeps duplicates and is empty for a missing key. Comparing it with a
        // one-element list therefore proves both the value and that exactly one row carries the
        // key.
        QStringList values;
        for (const QSqlRecord &row : database.openQuery(QStringLiteral("select kods, var_str from variables"))) {
            // The key is normalised here and not matched in the SQL, so a row spelt " next " still
            // counts as NEXT.
            if (normalisedSettingKey(row.value(0).toString()) == key)
                values << row.value(1).toString();
        }
        return values;
    }

    // Kept so that a test can disconnect the database and later connect to the same file again to
    // look at its rows.
    QString path;
    // The trace lines before the test's own actions.
    QStringList traceBefore;
    // Members from here on are handed by reference to the ones declared after them, so their order
    // matters: each has to be built before, and destroyed after, whatever uses it.
    StationDatabase database;
    StationSettings settings;
    TraceLog trace;
    RecordingMessages messages;
    RecordingLink link;
    StationTimer pollTimer{100, false};
    StationTimer testModeTimer{7000, false};
    CommandScheduler scheduler{link, pollTimer, messages};
    CommandChannel channel{link, settings, scheduler, trace, messages};
    QList<QWidget *> designerOpenedOver;
    // Hidden unless a test shows it: the window belongs to it as on the station.
    QWidget mainWindow;
    // Declared last, so it is destroyed first: before the main window that it belongs to, and
    // before the settings, channel and database it was given.
    MachineSettingsWindow window{settings,
                                 channel,
                                 database,
                                 trace,
                                 testModeTimer,
                                 messages,
                                 [this](QWidget *owner) { designerOpenedOver << owner; },
                                 &mainWindow};

    // Lets the sequences the window started play to their end.
    void settle() { QVERIFY(settleScheduler(scheduler)); }
};

// What the controller gets for a new zero of that many pulses (the demo
// axis has about 31.83 pulses per mm).
QStringList settingsZeroHoming(const QString &zeroPulses)
{
    // The first command carries the new zero, the next three the demo homing settings, and goHOME
    // starts the move. Tests compare the list in this exact order, so a change to the demo
    // settings has to be repeated here.
    return {QStringLiteral("setZERO") + zeroPulses, QStringLiteral("setSpeed3000"), QStringLiteral("setAccel5000"),
            QStringLiteral("setjitter2"), QStringLiteral("goHOME")};
}

} // namespace

// Qt Test calls init() and cleanup() around each test, and around each data row of a test, so no
// row sees what an earlier one stored. A slot ending in _data supplies the rows for the slot of
// the same name. The two are matched by name and have to be renamed together.
class TestMachineSettingsWindow : public QObject
{
    Q_OBJECT
    VirtualClock m_clock;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layoutAsDesigned();
    void zeroIsSentStoredAndTraced_data();
    void zeroIsSentStoredAndTraced();
    void storedZeroIsShownWithCommaAndSetAsShown();
    void zeroRefused_data();
    void zeroRefused();
    void zeroSentButDatabaseDown();
    void maxLength_data();
    void maxLength();
    void maxLengthNeedsNoAxisUnits();
    void restoringFromMinimisedKeepsWhatWasTyped();
    void speedShownAndStoredOnClose_data();
    void speedShownAndStoredOnClose();
    void speedNotAnIntegerStopsTheShow();
    void movedSpeedStoredByLabelAndByClosing();
    void speedStoreFailures();
    void optionsStoredWhereTheLoaderReadsThem();
    void showRunsTheHandlerOfABoxItChanges();
    void labelPrintingBoxChangesNothing();
    void optionStoreFailureKeepsTheValueInMemory();
    void testModeSwitchesItsTimer();
    void stickerDesignerOpensOverTheWindow();
    void closeButtonClosesAndStoresTheSpeed();
    void fitForAGlovedOperator();
    void anyLocaleShowsAndReadsTheStationsNumbers_data();
    void anyLocaleShowsAndReadsTheStationsNumbers();
    void staysAboveTheMainWindow();

private:
    // One start folder made by the init command; every test works on its
    // own copy of the database file.
    std::unique_ptr<TempStation> m_template;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Declared after the folder so that, even without cleanup(), the station is gone before the
    // folder holding its database is removed.
    std::unique_ptr<SettingsStation> m_station;
};

// Runs once before all tests. If the start folder can't be made, the failed check here keeps the
// tests from running at all.
void TestMachineSettingsWindow::initTestCase()
{
    m_template = std::make_unique<TempStation>();
    QVERIFY2(m_template->isValid(), qPrintable(m_template->error()));
}

void TestMachineSettingsWindow::init()
{
    // A new folder for each test or data row, so tests may delete or respell rows without harm to
    // the others.
    m_folder = std::make_unique<QTemporaryDir>();
    const QString database = m_folder->filePath(QStringLiteral("KV.GDB"));
    QVERIFY(QFile::copy(m_template->databasePath(), database));
    // A copied file takes over the permissions of its source; the tests need to write to theirs.
    QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner));
    // Made only now because its constructor connects to the database file, which has to be in
    // place first.
    m_station = std::make_unique<SettingsStation>(database);
    // The working download went out already: homing is what resets it.
    m_station->channel.play(m_station->channel.lowerStop());
    // The download has to be played out before the line is cleared. Otherwise its remaining
    // commands would turn up among those that a test's own click sends.
    m_station->settle();
    m_station->link.clear();
    m_station->traceBefore = m_station->trace.lines();
}

void TestMachineSettingsWindow::cleanup()
{
    // The station goes first, since its database works on a file that the folder deletes with
    // itself.
    m_station.reset();
    m_folder.reset();
}

// Looks at the window without showing it, so these are the values set when it is built, before any
// settings fill the boxes.
void TestMachineSettingsWindow::layoutAsDesigned()
{
    MachineSettingsWindow &w = m_station->window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Настройка параметров"));
    // Taller than designed, for the finger-sized boxes and the close row.
    QCOMPARE(w.size(), QSize(781, 372));
    QCOMPARE(w.zeroEntry->geometry(), QRect(104, 32, 177, 53));
    QCOMPARE(w.maxLengthEntry->geometry(), QRect(104, 104, 177, 53));
    QCOMPARE(w.setZeroButton->geometry(), QRect(288, 32, 65, 57));
    // The speed tests rely on this range: a stored speed of 30000 is held at 25000, and one of 50
    // at 100.
    QCOMPARE(w.speedSlider->minimum(), 100);
    QCOMPARE(w.speedSlider->maximum(), 25000);
    QCOMPARE(w.testModeBox->text(), QStringLiteral("Тестовый режим"));
    QCOMPARE(w.closeButton->text(), QStringLiteral("Закрыть"));
    QCOMPARE(w.zeroEntry->font().pixelSize(), 37);
    // QFontInfo reports the font really in use, not the one asked for, so this also fails where
    // Carlito is not available and another font steps in.
    QCOMPARE(QFontInfo(w.zeroCaptionTop->font()).family(), QStringLiteral("Carlito"));
}

void TestMachineSettingsWindow::zeroIsSentStoredAndTraced_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("zeroMm");
    QTest::addColumn<QString>("pulses");

    // At about 31.831 pulses per mm, 1234.5 mm is 39295.4 pulses and goes out as 39295. Comma and
    // point have to give the same result, and the box shows the point form afterwards.
    QTest::newRow("comma") << QStringLiteral("1234,5") << QStringLiteral("1234.5") << 1234.5 << QStringLiteral("39295");
    QTest::newRow("point") << QStringLiteral("1234.5") << QStringLiteral("1234.5") << 1234.5 << QStringLiteral("39295");
    QTest::newRow("whole") << QStringLiteral("1234") << QStringLiteral("1234") << 1234.0 << QStringLiteral("39279");
    // Not read as 12345.6 mm (392972 pulses): the zero is what the operator typed.
    QTest::newRow("two decimals") << QStringLiteral("1234.56") << QStringLiteral("1234.56") << 1234.56
                                  << QStringLiteral("39297");
}

// Checks in two stages, right after the click and again after the sequence has played out, so that
// storing the zero too early would be noticed.
void TestMachineSettingsWindow::zeroIsSentStoredAndTraced()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, zeroMm);
    QFETCH(QString, pulses);
    SettingsStation &s = *m_station;
    s.window.show();
    s.window.zeroEntry->setText(typed);
    QTest::mouseClick(s.window.setZeroButton, Qt::LeftButton);
    // The new zero goes out first; it is kept only once the homing has gone out whole.
    QCOMPARE(s.link.texts(), settingsZeroHoming(pulses).mid(0, 1));
    QCOMPARE(s.rows(QStringLiteral("ZERO")), QStringList{QStringLiteral("0")});
    // Neither the row nor the memory may change yet. A homing that breaks off must leave the old
    // zero in both.
    QCOMPARE(double(s.settings.zeroMm), 0.0);
    s.settle();

    QCOMPARE(s.messages.total(), 0);
    QCOMPARE(s.window.zeroEntry->text(), shown);
    QCOMPARE(s.link.texts(), settingsZeroHoming(pulses));
    // The homing commands have replaced the working speed and acceleration that the set-up sent,
    // so the channel must no longer count them as loaded.
    QVERIFY(!s.channel.holdsWorkingSpeeds());
    QCOMPARE(s.channel.homedFlag(), 1);
    QVERIFY(s.pollTimer.isEnabled());

    // The trace holds the statement with the value written out, in the same point form as the box
    // and the row.
    const QString statement = QStringLiteral("update VARIABLES s set s.VAR_STR = '") + shown +
                              QStringLiteral("' where upper(s.KODS) = 'ZERO';");
    QCOMPARE(s.trace.lines().last(), statement);
    QCOMPARE(s.rows(QStringLiteral("ZERO")), QStringList{shown});
    QCOMPARE(double(s.settings.zeroMm), zeroMm);
    // Loaded again from the database, which proves that the loader reads the stored text back as
    // the same number.
    QCOMPARE(double(s.reloaded().zeroMm), zeroMm);
}

void TestMachineSettingsWindow::storedZeroIsShownWithCommaAndSetAsShown()
{
    SettingsStation &s = *m_station;
    // Set in memory only, while the row still says "0", so the text in the box can have come from
    // nowhere but the settings.
    s.settings.zeroMm = 12.25L;
    s.window.show();
    QCOMPARE(s.window.zeroEntry->text(), QStringLiteral("12,25"));

    QTest::mouseClick(s.window.setZeroButton, Qt::LeftButton);
    s.settle();
    QCOMPARE(s.messages.total(), 0);
    // 12.25 mm is about 389.9 pulses and goes out as 389: the fraction of a pulse is dropped, not
    // rounded.
    QCOMPARE(s.link.texts(), settingsZeroHoming(QStringLiteral("389")));
    // The box showed "12,25", yet the row gets a point.
    QCOMPARE(s.rows(QStringLiteral("ZERO")), QStringList{QStringLiteral("12.25")});
    QCOMPARE(double(s.settings.zeroMm), 12.25);
}

void TestMachineSettingsWindow::zeroRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("error");

    // The value as the conversion saw it, with "." turned into ",".
    const auto notANumber = [](const QString &seen) {
        return QStringLiteral("Значение \"%1\" не число. Введите число цифрами, без букв и лишних знаков.").arg(seen);
    };
    QTest::newRow("empty") << QString() << true << notANumber(QString());
    QTest::newRow("letters") << QStringLiteral("abc") << true << notANumber(QStringLiteral("abc"));
    QTest::newRow("two points") << QStringLiteral("1.2.3") << true << notANumber(QStringLiteral("1,2,3"));
    QTest::newRow("comma and point") << QStringLiteral("1,2.3") << true << notANumber(QStringLiteral("1,2,3"));
    // This one does read as a number, but would be about 3.18 thousand million pulses, so it is
    // the range check that refuses it.
    QTest::newRow("beyond the axis counter")
        << QStringLiteral("99999999") << true << QStringLiteral("Значение 99999999 мм вне рабочего диапазона оси");
    // The value is a good one here, so the error comes from the line and not from reading the box.
    QTest::newRow("port closed") << QStringLiteral("1000") << false << portNotOpenText();
}

// Nothing is sent, stored or changed, and the poll runs on: also when a
// closed port, found at the first write, ends the homing.
void TestMachineSettingsWindow::zeroRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, portOpen);
    QFETCH(QString, error);
    SettingsStation &s = *m_station;
    s.link.setOpen(portOpen);
    // Switched on beforehand, so that finding it on at the end shows the refusal left the poll
    // running or brought it back.
    s.pollTimer.setEnabled(true);
    s.window.show();
    s.window.zeroEntry->setText(typed);
    QTest::mouseClick(s.window.setZeroButton, Qt::LeftButton);
    s.settle();

    QCOMPARE(s.messages.errors, QStringList{error});
    QVERIFY(s.link.texts().isEmpty());
    // Still true from the set-up: a refused zero must not make the channel drop the working
    // download.
    QVERIFY(s.channel.holdsWorkingSpeeds());
    QVERIFY(s.pollTimer.isEnabled());
    // Compares the whole trace with the copy taken in init(), so even one extra line fails the
    // test.
    QCOMPARE(s.trace.lines(), s.traceBefore);
    QCOMPARE(s.rows(QStringLiteral("ZERO")), QStringList{QStringLiteral("0")});
    QCOMPARE(double(s.settings.zeroMm), 0.0);
}

void TestMachineSettingsWindow::zeroSentButDatabaseDown()
{
    SettingsStation &s = *m_station;
    s.window.show();
    // Cut only after the show, so the failure hits the store that follows the homing.
    s.database.disconnect();
    s.window.zeroEntry->setText(QStringLiteral("1000"));
    QTest::mouseClick(s.window.setZeroButton, Qt::LeftButton);
    s.settle();

    QCOMPARE(s.messages.errors.size(), 1);
    // The homing goes out in full, because the database is not touched until it has finished. 1000
    // mm gives 31830 pulses.
    QCOMPARE(s.link.texts(), settingsZeroHoming(QStringLiteral("31830")));
    QVERIFY(!s.channel.holdsWorkingSpeeds());
    QVERIFY(s.pollTimer.isEnabled());
    // When the row can't be written, the memory keeps the old zero too, so the two don't drift
    // apart.
    QCOMPARE(double(s.settings.zeroMm), 0.0);
    s.database.connect(s.path);
    QCOMPARE(s.rows(QStringLiteral("ZERO")), QStringList{QStringLiteral("0")});
}

void TestMachineSettingsWindow::maxLength_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("databaseUp");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored"); // empty: refused with an error box

    QTest::newRow("whole") << QStringLiteral("1500") << true << QStringLiteral("1500") << QStringLiteral("1500");
    // The box is rewritten with a point before the value is refused, so "1500.5" is shown although
    // nothing is stored.
    QTest::newRow("comma fraction") << QStringLiteral("1500,5") << true << QStringLiteral("1500.5") << QString();
    QTest::newRow("point fraction") << QStringLiteral("1500.5") << true << QStringLiteral("1500.5") << QString();
    QTest::newRow("empty") << QString() << true << QString() << QString();
    QTest::newRow("letters") << QStringLiteral("abc") << true << QStringLiteral("abc") << QString();
    QTest::newRow("beyond the axis") << QStringLiteral("99999999999") << true << QStringLiteral("99999999999")
                                     << QString();
    // A good value with no database counts as refused: it stays in the box, but memory and row
    // keep 6000.
    QTest::newRow("database down") << QStringLiteral("1500") << false << QStringLiteral("1500") << QString();
}

void TestMachineSettingsWindow::maxLength()
{
    QFETCH(QString, typed);
    QFETCH(bool, databaseUp);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    SettingsStation &s = *m_station;
    s.window.show();
    if (!databaseUp)
        s.database.disconnect();
    s.window.maxLengthEntry->setText(typed);
    QTest::mouseClick(s.window.storeMaxLengthButton, Qt::LeftButton);
    // Connected again before the checks, because rows() has to query the database.
    if (!databaseUp)
        s.database.connect(s.path);

    QCOMPARE(s.window.maxLengthEntry->text(), shown);
    QCOMPARE(s.messages.errors.size(), stored.isEmpty() ? 1 : 0);
    // 6000 is the demo value, expected wherever the entry was refused.
    const QString expected = stored.isEmpty() ? QStringLiteral("6000") : stored;
    QCOMPARE(s.settings.maxLengthMm.text(), expected);
    QCOMPARE(s.rows(QStringLiteral("MAX_L")), QStringList{expected});
    QVERIFY(s.link.texts().isEmpty());
}

// The maximum length is in millimetres: storing it needs no pulse ratio.
void TestMachineSettingsWindow::maxLengthNeedsNoAxisUnits()
{
    SettingsStation &s = *m_station;
    // Zero teeth leave no usable ratio of pulses to millimetres, so any conversion on the way
    // would fail and show a message.
    s.settings.pinionTeeth = 0;
    s.window.show();
    s.window.maxLengthEntry->setText(QStringLiteral("1500"));
    QTest::mouseClick(s.window.storeMaxLengthButton, Qt::LeftButton);

    QCOMPARE(s.messages.total(), 0);
    QCOMPARE(s.settings.maxLengthMm.text(), QStringLiteral("1500"));
    QCOMPARE(s.rows(QStringLiteral("MAX_L")), QStringList{QStringLiteral("1500")});
}

// Minimising and restoring is no new show: what the operator typed stays.
// A show by the station refills the boxes from the settings.
void TestMachineSettingsWindow::restoringFromMinimisedKeepsWhatWasTyped()
{
    SettingsStation &s = *m_station;
    s.window.show();
    // Both typed values differ from the settings, 0 and 6000, so a refill would be seen at once.
    s.window.zeroEntry->setText(QStringLiteral("250.5"));
    s.window.maxLengthEntry->setText(QStringLiteral("4500"));

    s.window.setWindowState(Qt::WindowMinimized);
    s.window.setWindowState(Qt::WindowNoState);
    QCOMPARE(s.window.zeroEntry->text(), QStringLiteral("250.5"));
    QCOMPARE(s.window.maxLengthEntry->text(), QStringLiteral("4500"));

    // Hiding and showing from the program counts as a new show, unlike the change of window state
    // above, and discards what was typed.
    s.window.hide();
    s.window.show();
    QCOMPARE(s.window.zeroEntry->text(), QStringLiteral("0"));
    QCOMPARE(s.window.maxLengthEntry->text(), QStringLiteral("6000"));
    QCOMPARE(s.messages.total(), 0);
}

void TestMachineSettingsWindow::speedShownAndStoredOnClose_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("stored");

    QTest::newRow("inside") << QStringLiteral("12500") << 12500 << QStringLiteral("50 %") << QStringLiteral("12500");
    // The slider stops at its maximum, and its move writes 25000 back to the settings. The speed
    // is thus changed in memory by the show alone, and in the row once the window closes.
    QTest::newRow("above the top") << QStringLiteral("30000") << 25000 << QStringLiteral("100 %")
                                   << QStringLiteral("25000");
    // The slider stands at 100 already, so the speed keeps its own text.
    QTest::newRow("below the bottom") << QStringLiteral("50") << 100 << QStringLiteral("0 %") << QStringLiteral("50");
}

void TestMachineSettingsWindow::speedShownAndStoredOnClose()
{
    QFETCH(QString, speed);
    QFETCH(int, slider);
    QFETCH(QString, percent);
    QFETCH(QString, stored);
    SettingsStation &s = *m_station;
    // Only the memory is changed. The row keeps 12500, which lets the test tell showing from
    // storing.
    s.settings.defaultSpeed = speed;
    s.window.show();

    QCOMPARE(s.window.speedSlider->value(), slider);
    QCOMPARE(s.settings.defaultSpeed.text(), stored);
    QCOMPARE(s.window.speedPercent->text(), percent);
    QCOMPARE(s.window.speedValue->text(), stored);
    // Showing writes nothing; closing does.
    QCOMPARE(s.rows(QStringLiteral("SPEEDDEFAULT")), QStringList{QStringLiteral("12500")});

    QVERIFY(s.window.close());
    QVERIFY(!s.window.isVisible());
    QCOMPARE(s.rows(QStringLiteral("SPEEDDEFAULT")), QStringList{stored});
    QCOMPARE(s.messages.total(), 0);
}

void TestMachineSettingsWindow::speedNotAnIntegerStopsTheShow()
{
    SettingsStation &s = *m_station;
    s.settings.defaultSpeed = QString(); // as with no SPEEDDEFAULT row
    // Differs from the stored 6000, so finding it in the box shows that the length was filled in
    // before the speed stopped the show.
    s.settings.maxLengthMm = QStringLiteral("4000");
    s.window.show();

    QCOMPARE(s.messages.errors,
             QStringList{QStringLiteral("Значение \"\" не целое число. Введите целое число, без дробной части.")});
    QCOMPARE(s.window.maxLengthEntry->text(), QStringLiteral("4000"));
    // Both speed labels keep the text they were built with, since the show ended before it reached
    // them.
    QCOMPARE(s.window.speedPercent->text(), QStringLiteral("100 %"));
    QCOMPARE(s.window.speedValue->text(), QStringLiteral("Label16"));
}

void TestMachineSettingsWindow::movedSpeedStoredByLabelAndByClosing()
{
    SettingsStation &s = *m_station;
    s.window.show();
    s.window.speedSlider->setValue(5000);
    // Moving the slider changes the settings and labels at once. The row follows only on a click
    // on the label or on closing.
    QCOMPARE(s.settings.defaultSpeed.text(), QStringLiteral("5000"));
    QCOMPARE(s.window.speedPercent->text(), QStringLiteral("20 %"));
    QCOMPARE(s.window.speedValue->text(), QStringLiteral("5000"));
    QCOMPARE(s.rows(QStringLiteral("SPEEDDEFAULT")), QStringList{QStringLiteral("12500")});

    QTest::mouseClick(s.window.storeSpeedLabel, Qt::LeftButton);
    QCOMPARE(s.rows(QStringLiteral("SPEEDDEFAULT")), QStringList{QStringLiteral("5000")});
    QCOMPARE(s.messages.messages, QStringList{QStringLiteral("Скорость изменили!!!")});

    // The End key takes a slider to its maximum, so this covers a move by keyboard as well as one
    // by program.
    QTest::keyClick(s.window.speedSlider, Qt::Key_End);
    QCOMPARE(s.settings.defaultSpeed.text(), QStringLiteral("25000"));
    QVERIFY(s.window.close());
    QCOMPARE(s.reloaded().defaultSpeed.text(), QStringLiteral("25000"));
}

void TestMachineSettingsWindow::speedStoreFailures()
{
    SettingsStation &s = *m_station;
    s.window.show();
    s.database.disconnect();

    QTest::mouseClick(s.window.storeSpeedLabel, Qt::LeftButton);
    QCOMPARE(s.messages.errors.size(), 1);
    // The "speed changed" message must not appear when the store failed.
    QVERIFY(s.messages.messages.isEmpty());

    QVERIFY(s.window.close());
    // A failed store on closing is reported, but must not keep the window open. The report comes
    // as a message here, while the label click above gave an error.
    QVERIFY(!s.window.isVisible());
    QCOMPARE(s.messages.messages, QStringList{labelTransactionError});
}

void TestMachineSettingsWindow::optionsStoredWhereTheLoaderReadsThem()
{
    SettingsStation &s = *m_station;
    // An installation whose NEXT row is spelt in lower case with blanks, and
    // that has no KONVERT row at all.
    s.database.runStatement(QStringLiteral("update variables set kods = ?, var_str = ? where kods = ?"),
                            {QStringLiteral(" next "), QStringLiteral("0"), QStringLiteral("NEXT")});
    s.database.runStatement(QStringLiteral("delete from variables where kods = ?"), {QStringLiteral("KONVERT")});
    // Assigned into the same object, so the window and the channel, which were given it by
    // reference, see the new values.
    s.settings = s.reloaded();
    s.window.show();
    QVERIFY(!s.window.autoNextBox->isChecked());
    // A missing KONVERT row loads as off.
    QVERIFY(!s.window.conversionBox->isChecked());

    s.window.autoNextBox->click();
    s.window.conversionBox->click();
    QCOMPARE(s.messages.total(), 0);
    QCOMPARE(s.settings.autoNext, true);
    QCOMPARE(s.settings.conversion, true);
    // One row means that the click updated the oddly spelt " next " row and did not add a second
    // one beside it. For KONVERT, a row had to be created.
    QCOMPARE(s.rows(QStringLiteral("NEXT")), QStringList{QStringLiteral("1")});
    QCOMPARE(s.rows(QStringLiteral("KONVERT")), QStringList{QStringLiteral("1")});

    s.window.autoNextBox->click();
    QCOMPARE(s.reloaded().autoNext, false);
}

void TestMachineSettingsWindow::showRunsTheHandlerOfABoxItChanges()
{
    SettingsStation &s = *m_station;
    s.settings.conversion = true; // the row says "0"
    s.window.show();
    QVERIFY(s.window.conversionBox->isChecked());
    QVERIFY(s.window.autoNextBox->isChecked());
    // Checking the box during the show counts as a change, so its handler ran and wrote "1" over
    // the "0" in the row.
    QCOMPARE(s.rows(QStringLiteral("KONVERT")), QStringList{QStringLiteral("1")});

    // Shown again with the boxes already right: no handler runs.
    s.window.hide();
    // Changed behind the window's back: if the handler ran again on the next show, the row would
    // return to "1".
    s.database.runStatement(QStringLiteral("update variables set var_str = ? where kods = ?"),
                            {QStringLiteral("0"), QStringLiteral("KONVERT")});
    s.window.show();
    QCOMPARE(s.rows(QStringLiteral("KONVERT")), QStringList{QStringLiteral("0")});
    QCOMPARE(s.messages.total(), 0);
}

void TestMachineSettingsWindow::labelPrintingBoxChangesNothing()
{
    SettingsStation &s = *m_station;
    s.window.show();
    QVERIFY(s.window.printStickersBox->isChecked());
    s.window.printStickersBox->click();
    // The click changes the box alone: the setting in memory and the PRNE row both stay on.
    QCOMPARE(s.settings.printStickers, true);
    QCOMPARE(s.rows(QStringLiteral("PRNE")), QStringList{QStringLiteral("1")});
}

void TestMachineSettingsWindow::optionStoreFailureKeepsTheValueInMemory()
{
    SettingsStation &s = *m_station;
    s.window.show();
    // Cut after the show, since a show that changes a box stores its option too and would add
    // messages of its own.
    s.database.disconnect();
    s.window.autoNextBox->click();
    s.window.conversionBox->click();

    // Both options keep their new value in memory although neither was stored, unlike the zero and
    // the maximum length, which fall back to the old one. Each click gives one message.
    QCOMPARE(s.settings.autoNext, false);
    QCOMPARE(s.settings.conversion, true);
    QCOMPARE(s.messages.messages, QStringList(2, labelTransactionError));
    QVERIFY(s.messages.errors.isEmpty());
}

void TestMachineSettingsWindow::testModeSwitchesItsTimer()
{
    SettingsStation &s = *m_station;
    s.window.show();
    // Only the timer's on and off state is checked; what it does when it fires plays no part here.
    s.window.testModeBox->click();
    QVERIFY(s.testModeTimer.isEnabled());
    s.window.testModeBox->click();
    QVERIFY(!s.testModeTimer.isEnabled());
}

void TestMachineSettingsWindow::stickerDesignerOpensOverTheWindow()
{
    SettingsStation &s = *m_station;
    s.window.show();
    QTest::mouseClick(s.window.stickerDesignerButton, Qt::LeftButton);
    // The callback has to be called once and be given the settings window itself as owner, not the
    // main window.
    QCOMPARE(s.designerOpenedOver, QList<QWidget *>{&s.window});
}

void TestMachineSettingsWindow::closeButtonClosesAndStoresTheSpeed()
{
    SettingsStation &s = *m_station;
    s.window.show();
    // A speed other than the stored 12500, so the row shows that the button takes the same storing
    // path as closing the window.
    s.window.speedSlider->setValue(5000);
    QTest::mouseClick(s.window.closeButton, Qt::LeftButton);

    QVERIFY(!s.window.isVisible());
    QCOMPARE(s.rows(QStringLiteral("SPEEDDEFAULT")), QStringList{QStringLiteral("5000")});
    QCOMPARE(s.messages.total(), 0);
}

// Every control takes a gloved finger, screen readers name each in Russian
// and read what the labels show, and the window fits the smallest screen of
// the line.
void TestMachineSettingsWindow::fitForAGlovedOperator()
{
    MachineSettingsWindow &w = m_station->window;
    w.show();
    QCOMPARE(TouchChecks::tooSmallForAGlove(&w), QString());
    QCOMPARE(TouchChecks::notNamedForTheOperator(&w), QString());
    QCOMPARE(TouchChecks::accessibleName(w.speedValue), QStringLiteral("12500"));
    QCOMPARE(TouchChecks::accessibleName(w.setZeroButton), QStringLiteral("Установить ноль"));
    QCOMPARE(TouchChecks::accessibleName(w.testModeBox), QStringLiteral("Тестовый режим"));
    // Leaves 40 of the 768 pixels free, so at most 728 for the window. frameGeometry() includes
    // the title bar and borders where the platform adds them.
    QVERIFY(w.frameGeometry().width() <= 1024 && w.frameGeometry().height() <= 768 - 40);
}

void TestMachineSettingsWindow::anyLocaleShowsAndReadsTheStationsNumbers_data()
{
    QTest::addColumn<QLocale>("locale");
    // The locales disagree on what "," and "." mean: the United States groups digits with a comma,
    // Germany with a point. Reading by the machine's locale would therefore go wrong in at least
    // one row.
    QTest::newRow("point") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("comma, point groups") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("the station's own") << QLocale(QLocale::Russian, QLocale::Russia);
}

// The zero shows with the station's "," and is read back as shown, and a
// maximum length with a fraction is refused, whatever the machine's locale.
void TestMachineSettingsWindow::anyLocaleShowsAndReadsTheStationsNumbers()
{
    QFETCH(QLocale, locale);
    SettingsStation &s = *m_station;
    // A QLocale made without arguments is the current default, so this remembers it before the
    // next line replaces it.
    const QLocale before;
    QLocale::setDefault(locale);
    // A failed QCOMPARE returns from the test at once. The guard puts the locale back even then,
    // so later tests don't run under the wrong one.
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    s.settings.zeroMm = 12.25L;
    s.window.show();
    QCOMPARE(s.window.zeroEntry->text(), QStringLiteral("12,25"));

    QTest::mouseClick(s.window.setZeroButton, Qt::LeftButton);
    s.settle();
    QCOMPARE(s.link.texts(), settingsZeroHoming(QStringLiteral("389")));
    QCOMPARE(s.rows(QStringLiteral("ZERO")), QStringList{QStringLiteral("12.25")});

    s.window.maxLengthEntry->setText(QStringLiteral("1500,5"));
    QTest::mouseClick(s.window.storeMaxLengthButton, Qt::LeftButton);
    QCOMPARE(s.messages.errors.size(), 1);
    s.window.maxLengthEntry->setText(QStringLiteral("1500"));
    QTest::mouseClick(s.window.storeMaxLengthButton, Qt::LeftButton);
    QCOMPARE(s.rows(QStringLiteral("MAX_L")), QStringList{QStringLiteral("1500")});
    // Still the one error from "1500,5": the whole number was accepted without a message.
    QCOMPARE(s.messages.total(), 1);
}

// The operator goes back to the main window while the settings window is
// open: a touch there must not bury the settings window under it. Under a
// real window manager (the test tst_settings_window_stacking runs it through
// with_window_manager.sh) the window is checked to stay on top; elsewhere
// only the tie that window managers keep above.
void TestMachineSettingsWindow::staysAboveTheMainWindow()
{
    SettingsStation &s = *m_station;
    // Large enough to cover the settings window, so if the tie did not hold, activating the main
    // window could bury it.
    s.mainWindow.setGeometry(QRect(QPoint(0, 0), QSize(1024, 748)));
    s.mainWindow.show();
    s.window.show();
    QVERIFY(s.window.windowHandle());
    QCOMPARE(s.window.windowHandle()->transientParent(), s.mainWindow.windowHandle());
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("the stacking itself needs a window manager: run through tests/app/with_window_manager.sh");

    QVERIFY(QTest::qWaitForWindowExposed(&s.window, 10000));
    s.mainWindow.activateWindow();
    // Waits until the main window really has the focus. Without this, the next check could pass
    // before the window manager had restacked anything.
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), s.mainWindow.windowHandle(), 10000);
    const QPoint middle = s.window.mapToGlobal(s.window.rect().center());
    // Asks which window lies at the middle of the settings window on the screen, and retries
    // because the window manager answers in its own time.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::topLevelAt(middle), static_cast<QWidget *>(&s.window), 10000);
}

// Supplies main() with the application object that widgets need. The generated file included after
// it is required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestMachineSettingsWindow)
#include "tst_machine_settings_window.moc"
