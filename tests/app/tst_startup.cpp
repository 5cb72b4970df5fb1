#include "app/named_control.h"
#include "app/station.h"
#include "core/event_log.h"
#include "tests/support/recording_messages.h"
#include "tests/support/temp_station.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <memory>

// The station's start-up against real start folders made by the init
// command, broken in the ways an installation breaks.
class TestStartup : public QObject
{
    Q_OBJECT

    struct Started
    {
        RecordingMessages messages;
        EventLog events;
        std::unique_ptr<Station> station;

        template <typename Control = QWidget> Control &control(const char *name) const
        {
            return namedControl<Control>(station->mainWindow, QString::fromLatin1(name));
        }
    };

    static std::unique_ptr<Started> start(const QString &startDir)
    {
        auto started = std::make_unique<Started>();
        started->station = std::make_unique<Station>(startDir, started->messages, started->events);
        return started;
    }

    // Variables count, read with isql while no station is attached.
    static QString variablesDump(const TempStation &folder)
    {
        return folder.isql(QStringLiteral("select kods, var_str from variables order by kods;"));
    }

private slots:
    // The message opens with what failed and what to do, in Russian; the
    // engine's own text may follow.
    void brokenInstallationsStopTheStartUp_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("messageStart");
        QTest::addColumn<QString>("detail");
        QTest::newRow("database missing")
            << QStringLiteral("remove KV.GDB") << QStringLiteral("Файл базы данных ") << QStringLiteral("KV.GDB");
        QTest::newRow("database garbage")
            << QStringLiteral("corrupt KV.GDB") << QStringLiteral("Не удалось открыть базу данных ")
            << QStringLiteral("повреждён");
        QTest::newRow("database line garbled")
            << QStringLiteral("write database=office srv:/kv.fdb")
            << QStringLiteral("Строка database=office srv:/kv.fdb в Korvel.INI не понята")
            << QStringLiteral("сервер:путь");
        QTest::newRow("setting does not convert")
            << QStringLiteral("update variables set var_str = '' where kods = 'WCUT';")
            << QStringLiteral("Настройка станка WCUT ") << QStringLiteral("Значение \"\" не");
        QTest::newRow("displacement missing")
            << QStringLiteral("drop table displacement;") << QStringLiteral("В базе данных нет таблицы")
            << QStringLiteral("DISPLACEMENT");
    }
    void brokenInstallationsStopTheStartUp()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, messageStart);
        QFETCH(QString, detail);
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        if (breakage == QStringLiteral("remove KV.GDB")) {
            QVERIFY(QFile::remove(folder.databasePath()));
        } else if (breakage == QStringLiteral("corrupt KV.GDB")) {
            QFile file(folder.databasePath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(16384, 'x'));
        } else if (breakage.startsWith(QStringLiteral("write "))) {
            folder.writeIni(QStringLiteral("[MAIN]\r\narm=Станок 1\r\nsmeschenie=0\r\n") + breakage.mid(6) +
                            QStringLiteral("\r\n"));
        } else {
            folder.isql(breakage + QStringLiteral("\ncommit;"));
        }
        const bool databaseUsable = QFile::exists(folder.databasePath()) && !breakage.startsWith(u'c');
        const QString before = databaseUsable ? variablesDump(folder) : QString();

        QMap<QString, QByteArray> filesBefore = folderContents(folder.dir());

        auto started = start(folder.dir());
        Station &station = *started->station;
        QCOMPARE(started->messages.errors.size(), 1);
        const QString &message = started->messages.errors.first();
        QVERIFY2(message.startsWith(messageStart) && message.contains(detail, Qt::CaseInsensitive),
                 qPrintable(message));
        QCOMPARE(started->messages.total(), 1);
        // The window opens without the caption prefix, with empty lists.
        QCOMPARE(station.mainWindow.windowTitle(), QStringLiteral("Varmet"));
        QCOMPARE(started->control<QListWidget>("orderList").count(), 0);
        QCOMPARE(started->control<QLabel>("actualPosition").text(), QStringLiteral("0000,0"));
        QCOMPARE(started->control<QLabel>("controllerTraceLine").text(), QStringLiteral("Label_Info"));
        QVERIFY(!station.link.isOpen());
        // Stopped before the port step the poll timer keeps running with its
        // design period.
        QVERIFY(station.pollTimer.isEnabled());
        QCOMPARE(station.pollTimer.interval(), 100);
        station.database.disconnect();
        // Nothing is made or mended in the installer's folder. A database the
        // engine could open has had its header touched by the attachment.
        QMap<QString, QByteArray> filesAfter = folderContents(folder.dir());
        if (databaseUsable) {
            QVERIFY(filesAfter.remove(QStringLiteral("KV.GDB")) == 1 &&
                    filesBefore.remove(QStringLiteral("KV.GDB")) == 1);
            QCOMPARE(variablesDump(folder), before);
        }
        QCOMPARE(filesAfter, filesBefore);
    }

    // Every control carries the Russian words an operator names it by, so
    // that a screen reader or an automation tool finds it by what it does;
    // a label that shows a value or a message is read by that text.
    void controlsAreNamedAsOperatorsNameThem()
    {
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        QFile::remove(folder.databasePath());
        auto started = start(folder.dir());
        const MainWindow &form = started->station->mainWindow;
        const auto spokenName = [](const QWidget &control) {
            return QAccessible::queryAccessibleInterface(const_cast<QWidget *>(&control))->text(QAccessible::Name);
        };
        const QList<QPair<const char *, QString>> expected = {
            {"orderList", QStringLiteral("Список заказов")},  {"positionList", QStringLiteral("Список позиций")},
            {"nextButton", QStringLiteral("Следующий")},      {"stopUpButton", QStringLiteral("Упор вверх")},
            {"sawOffButton", QStringLiteral("Пила выкл")},    {"traceView", QStringLiteral("Журнал команд")},
            {"zeroButton", QStringLiteral("Установка нуля")}, {"targetLength", QStringLiteral("0000,0")},
            {"targetCaption", QStringLiteral("Задано")},      {"actualCaption", QStringLiteral("Факт")},
        };
        for (const auto &[name, words] : expected)
            QCOMPARE(spokenName(started->control(name)), words);
        static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
        // Buttons, lists, the memo, the picture: named in Russian, whatever they show.
        int named = 0;
        for (const QWidget *control : form.findChildren<QWidget *>()) {
            if (control->window() != &form || control->objectName().startsWith(QStringLiteral("qt_")) ||
                control->isHidden() ||
                !(control->inherits("QAbstractButton") || control->inherits("QAbstractItemView") ||
                  control->inherits("QPlainTextEdit") || control->inherits("PictureBox")))
                continue;
            ++named;
            QVERIFY2(spokenName(*control).contains(cyrillic), qPrintable(control->objectName()));
        }
        QVERIFY(named >= 15);
    }

    void windowTakesTheScreenLessTwentyPixels()
    {
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        QFile::remove(folder.databasePath());
        auto started = start(folder.dir());
        Station &station = *started->station;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(station.mainWindow.geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(station.mainWindow.size(), QSize(screen.width(), screen.height() - 20));
        // Nothing is under the stop at the start: no cut can be booked before
        // the stop has gone down for a piece.
        QVERIFY(!station.workflow.session.piece().has_value());
        QCOMPARE(QDir(station.startFolder.path()).absolutePath(), QDir(folder.dir()).absolutePath());
        station.show();
        QCOMPARE(started->control<QLabel>("projectTitle").text(), QStringLiteral("Проект не выбран!!!"));
        // The controls, made after the window was placed, keep its place; the
        // frame, now known, is taken out of it.
        QCOMPARE(station.mainWindow.frameGeometry(), QRect(0, 0, screen.width(), screen.height() - 20));
    }

    // The hand and settings buttons show their windows; a second press
    // brings the same window back rather than making another.
    void sideWindowsOpenFromTheBottomButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("keypad") << QStringLiteral("keypadButton") << QStringLiteral("Ручной ввод");
        QTest::newRow("settings") << QStringLiteral("settingsButton") << QStringLiteral("Настройка параметров");
    }
    void sideWindowsOpenFromTheBottomButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        auto started = start(folder.dir());
        started->station->show();
        auto &press = namedControl<QToolButton>(started->station->mainWindow, button);
        const auto shownWithCaption = [&caption] {
            QList<QWidget *> shown;
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window->isVisible() && window->windowTitle() == caption)
                    shown << window;
            }
            return shown;
        };
        QVERIFY(shownWithCaption().isEmpty());
        press.click();
        const QList<QWidget *> first = shownWithCaption();
        QCOMPARE(first.size(), 1);
        first.first()->close();
        press.click();
        QCOMPARE(shownWithCaption(), first);
        QCOMPARE(started->messages.total(), 0);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
