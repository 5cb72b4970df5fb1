#include "app/main_window_buttons.h"
#include "app/picture_box.h"
#include "app/session_lists.h"
#include "core/event_log.h"
#include "core/piece_code.h"
#include "labels/default_template.h"
#include "labels/sticker_template_file.h"
#include "sample_job_window.h"
#include "tests/support/recording_messages.h"
#include "tests/support/simulator_process.h"
#include "tests/support/temp_station.h"
#include "tests/support/virtual_clock.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

// The pages the station asks the desktop to open, instead of a browser.
class OpenedPages : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> pages;
public slots:
    void open(const QUrl &page) { pages << page; }
};

// The real station in a start folder made by the init command, talking to
// the axis simulator over a pseudo-terminal.
class TestStationRun : public QObject
{
    Q_OBJECT

    struct Rig
    {
        TempStation folder;
        SimulatorProcess simulator;
        RecordingMessages messages;
        EventLog events;
        std::unique_ptr<Station> station;

        explicit Rig(const QString &extraSql = {})
        {
            if (!folder.isValid() || !simulator.error().isEmpty())
                return;
            folder.isql(QStringLiteral("update variables set var_str = '%1' where kods = 'COMPORT';\n%2\ncommit;")
                            .arg(simulator.device(), extraSql));
        }

        QString problem() const { return folder.isValid() ? simulator.error() : folder.error(); }

        // The station started, its start-up download played to its end.
        void start()
        {
            station = startWithSampleJob(folder.dir(), messages, events);
            settle();
        }
        // Lets the command sequences started so far play to their end.
        void settle() const { QVERIFY(settleScheduler(station->scheduler)); }
        // A touch of a button, then what it started plays out: the operator
        // waits for the stop before the next touch.
        void click(const char *name) const
        {
            button(name).click();
            settle();
        }

        QLabel &label(const char *name) const { return mainControl<QLabel>(*station, name); }
        QToolButton &button(const char *name) const { return mainControl<QToolButton>(*station, name); }
        QListWidget &list(const char *name) const { return mainControl<QListWidget>(*station, name); }
    };

private slots:
    void normalStartTalksToTheController()
    {
        Rig rig;
        QVERIFY2(rig.problem().isEmpty(), qPrintable(rig.problem()));
        rig.start();
        Station &station = *rig.station;
        QCOMPARE(rig.messages.total(), 0);
        QCOMPARE(station.mainWindow.windowTitle(), QStringLiteral("Станок 1 Varmet"));
        QVERIFY(station.link.isOpen());
        QVERIFY(!station.pollTimer.isEnabled());
        QVERIFY(station.stickerReport.stickerTemplate().has_value());
        const QStringList expected = {QStringLiteral("setZERO0"),     QStringLiteral("setSpeed3000"),
                                      QStringLiteral("setAccel5000"), QStringLiteral("setjitter2"),
                                      QStringLiteral("EncDis0"),      QStringLiteral("EndstT1"),
                                      QStringLiteral("ACC_BAL0"),     QStringLiteral("Pila_t1500"),
                                      QStringLiteral("UPOR0"),        QStringLiteral("GET_ALL")};
        QTRY_COMPARE_WITH_TIMEOUT(rig.simulator.loggedTexts(), expected, 5000);
        // Nothing polls until an action starts the timer.
        QTest::qWait(400);
        QCOMPARE(rig.label("controllerTraceLine").text(), QStringLiteral("Label_Info"));
        QCOMPARE(rig.label("actualPosition").text(), QStringLiteral("0000,0"));
    }

    // The start-up stops at smeschenie and never reaches the template file;
    // the report keeps the built-in template, so stickers still print.
    void missingIniLeavesTheDefaultCaptionAndTheBuiltInTemplate()
    {
        Rig rig;
        QVERIFY2(rig.problem().isEmpty(), qPrintable(rig.problem()));
        QVERIFY(QFile::remove(rig.folder.path(QStringLiteral("Korvel.INI"))));
        StickerTemplate changed = defaultStickerTemplate();
        changed.object(QStringLiteral("Memo2"))->text = QStringLiteral("Стеклопакет изменён");
        saveStickerTemplateFile(stickerTemplatePath(rig.folder.dir()), changed);
        rig.start();
        QCOMPARE(rig.station->mainWindow.windowTitle(),
                 QStringLiteral("Ошибка в названии параметров : MAIN = arm Varmet"));
        QCOMPARE(rig.messages.errors.size(), 1);
        QVERIFY(rig.messages.errors.first().contains(QStringLiteral("smeschenie")));
        QCOMPARE(rig.station->stickerReport.stickerTemplate(), std::optional(defaultStickerTemplate()));
    }

    void zeroIntervalNeverPolls()
    {
        Rig rig(QStringLiteral("update variables set var_str = '0' where kods = 'INTERVAL';"));
        QVERIFY2(rig.problem().isEmpty(), qPrintable(rig.problem()));
        rig.start();
        rig.click("stopUpButton");
        QTRY_VERIFY_WITH_TIMEOUT(rig.simulator.loggedTexts().count(QStringLiteral("UPOR1")) == 4, 5000);
        QVERIFY(rig.station->pollTimer.isEnabled());
        QTest::qWait(500);
        QCOMPARE(rig.label("controllerTraceLine").text(), QStringLiteral("Label_Info"));
        QCOMPARE(rig.simulator.loggedTexts().count(QStringLiteral("GET_ALL")), 1);
    }

    // The job button imports the sample job and the first position goes out;
    // then the poll shows what the controller reports.
    void jobButtonLoadsTheFirstPosition()
    {
        Rig rig(QStringLiteral("update variables set var_str = '0' where kods = 'PRNE';"));
        QVERIFY2(rig.problem().isEmpty(), qPrintable(rig.problem()));
        rig.start();
        QVERIFY(importJob(*rig.station));
        rig.settle();
        QCOMPARE(rig.messages.total(), 0);
        const QListWidget &orders = rig.list("orderList");
        const QListWidget &positions = rig.list("positionList");
        QCOMPARE(orders.count(), 4);
        // The name alone shows; the id goes along as the entry's data.
        QCOMPARE(orders.item(0)->text(), QStringLiteral("240117"));
        QCOMPARE(orders.item(0)->data(SessionLists::OrderIdRole),
                 QVariant(rig.station->workflow.session.orders().first().id));
        QVERIFY(positions.count() >= 20);
        QCOMPARE(positions.currentRow(), 0);
        QVERIFY(rig.label("sheetLabel").text().startsWith(QStringLiteral("Лист: ")));
        QVERIFY(rig.simulator.loggedTexts().contains(QStringLiteral("UPOR1")));
        QTRY_VERIFY_WITH_TIMEOUT(rig.label("controllerTraceLine").text().startsWith(QStringLiteral("DIN = ")), 5000);
        const QLabel &target = rig.label("targetLength");
        // One number format on screen: target and actual both with ",".
        QTRY_COMPARE_WITH_TIMEOUT(rig.label("actualPosition").text(),
                                  target.text().contains(u',') ? target.text() : target.text() + QStringLiteral(",0"),
                                  20000);
    }

    // Every sticker of the sample job, printed by the station as PDF files
    // and read back by zbarimg from pages rendered at a label printer's
    // 203 dpi and at 300 dpi, carries the address of its own piece: no two
    // alike, a position's second label row a piece of its own.
    void sampleJobStickersCarryTheirPiecesCodes()
    {
        for (const char *tool : {"pdftoppm", "zbarimg"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("pdftoppm and zbarimg are needed: install poppler-utils and zbar-tools "
                      "(scripts/install-deps.sh)");
        }
        Rig rig;
        QVERIFY2(rig.problem().isEmpty(), qPrintable(rig.problem()));
        QFile ini(rig.folder.path(QStringLiteral("Korvel.INI")));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("printer=printed/\r\npage_address=http://station-1:8080/\r\n");
        ini.close();
        rig.start();
        QVERIFY(importJob(*rig.station));
        rig.settle();
        Station &station = *rig.station;
        // What the position made current now prints: one piece per label row.
        QStringList expected;
        const auto expectCurrent = [&] {
            QTRY_COMPARE_WITH_TIMEOUT(station.stickerReport.waitingCount(), 0, 20000);
            const OrderSession &session = station.workflow.session;
            const QString sticker = station.workflow.sequencer.currentSticker();
            const int copies =
                sticker.isEmpty()
                    ? 0
                    : station.database
                          .openQuery(QStringLiteral("select count(*) from stickers where coordinatesid = ?"), {sticker})
                          .first()
                          .value(0)
                          .toInt();
            for (int copy = 1; copy <= copies; ++copy)
                expected << pieceAddress(QStringLiteral("http://station-1:8080"),
                                         pieceCode({QStringLiteral("Станок 1"), session.order().fingerprint,
                                                    session.currentPosition()->num, copy}));
        };
        for (int order = 0; order < station.workflow.session.orders().size(); ++order) {
            if (order > 0) {
                station.workflow.sequencer.openOrder(order);
                rig.settle();
            }
            expectCurrent();
            for (int index = 1; index < station.workflow.session.positions().size(); ++index) {
                station.workflow.sequencer.goToPosition(index);
                rig.settle();
                expectCurrent();
            }
        }
        QVERIFY2(rig.messages.total() == 0, qPrintable(rig.messages.errors.join(u'\n')));
        QCOMPARE(station.failureNotice.text(), QString());
        QVERIFY(expected.size() > 40);
        QCOMPARE(QSet<QString>(expected.cbegin(), expected.cend()).size(), expected.size());

        QTemporaryDir pages;
        const QDir printed(rig.folder.path(QStringLiteral("printed")));
        for (const int dpi : {203, 300}) {
            QStringList decoded;
            for (const QString &pdf : printed.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
                const QString prefix = pages.filePath(QStringLiteral("%1-%2").arg(dpi).arg(pdf));
                QProcess render;
                render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi),
                                                          QStringLiteral("-png"), printed.filePath(pdf), prefix});
                QVERIFY(render.waitForFinished(60000) && render.exitCode() == 0);
                // One image per page, named in page order.
                const QStringList images =
                    QDir(pages.path())
                        .entryList({QFileInfo(prefix).fileName() + QStringLiteral("*.png")}, QDir::Files, QDir::Name);
                for (const QString &image : images) {
                    QProcess zbar;
                    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"),
                                                           QStringLiteral("--nodbus"), pages.filePath(image)});
                    QVERIFY(zbar.waitForFinished(60000));
                    QVERIFY2(zbar.exitCode() == 0, qPrintable(image + QStringLiteral(": no code found")));
                    decoded << QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
                }
            }
            QCOMPARE(decoded, expected);
        }
    }

    // A job folder without the positions' pictures: the stop goes to every
    // position, and the operator gets one notice that counts them instead of
    // an error box at each.
    void missingPicturesAreOneNotice()
    {
        Rig rig(QStringLiteral("update variables set var_str = '0' where kods = 'PRNE';"));
        QVERIFY2(rig.problem().isEmpty(), qPrintable(rig.problem()));
        QTemporaryDir jobs;
        const QString job = jobs.filePath(QStringLiteral("240117.txt"));
        QVERIFY(QFile::copy(sampleJobFile(), job));
        rig.station = startWithJob(rig.folder.dir(), rig.messages, rig.events, job);
        rig.settle();
        QVERIFY(importJob(*rig.station));
        rig.settle();
        rig.click("nextButton");
        rig.click("nextButton");
        QCOMPARE(rig.list("positionList").currentRow(), 2);
        QTRY_COMPARE(rig.simulator.loggedTexts().count(QStringLiteral("UPOR1")), 12);
        QTRY_COMPARE(rig.messages.total(), 1);
        QVERIFY2(rig.messages.errors.first().contains(QStringLiteral("Картинка позиции не открывается")),
                 qPrintable(rig.messages.errors.first()));
        const QString notice = rig.station->failureNotice.text();
        QVERIFY2(
            notice.startsWith(QStringLiteral("Позиция показана не полностью (3): Картинка позиции не открывается")),
            qPrintable(notice));
    }

    // What the operator set by hand stays on screen while it holds: the stop
    // and the saw as last switched, each in its own line and its button
    // marked, a length from the keypad beside the order's target, the homing
    // after "0".
    // A job stored by `Varmet --import` and listed at the next start: the
    // title names it, and its first position's picture comes from its own
    // folder.
    void storedJobShowsItsNameAndPictures()
    {
        Rig rig;
        QVERIFY2(rig.problem().isEmpty(), qPrintable(rig.problem()));
        QProcess import;
        import.start(builtExecutable(QStringLiteral("Varmet")),
                     {QStringLiteral("--import"), QFileInfo(sampleJobFile()).absolutePath(), QStringLiteral("--dir"),
                      rig.folder.dir()});
        QVERIFY(import.waitForFinished(60000));
        QCOMPARE(import.exitCode(), 0);
        rig.start();
        QCOMPARE(rig.label("projectTitle").text(), QFileInfo(sampleJobFile()).absoluteDir().dirName());
        rig.station->workflow.sequencer.openOrder(0);
        rig.settle();
        QVERIFY(!mainControl<PictureBox>(*rig.station, "positionPicture").picture().isNull());
        QCOMPARE(rig.messages.total(), 0);
    }

    // The logo and the web address open the maker's pages unless the
    // installer switched that off (the demo does).
    void webLinksOpenUnlessSwitchedOff_data()
    {
        QTest::addColumn<QString>("iniLine");
        QTest::addColumn<bool>("opens");
        QTest::newRow("as installed") << QString() << true;
        QTest::newRow("web_links=1") << QStringLiteral("web_links=1") << true;
        QTest::newRow("web_links=0") << QStringLiteral("web_links=0") << false;
    }
    void webLinksOpenUnlessSwitchedOff()
    {
        QFETCH(QString, iniLine);
        QFETCH(bool, opens);
        Rig rig;
        QVERIFY2(rig.problem().isEmpty(), qPrintable(rig.problem()));
        if (!iniLine.isEmpty()) {
            QFile ini(rig.folder.path(QStringLiteral("Korvel.INI")));
            QVERIFY(ini.open(QIODevice::Append));
            ini.write(iniLine.toLatin1() + "\r\n");
        }
        rig.start();
        OpenedPages opened;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &opened, "open");
        QTest::mouseClick(&rig.label("webAddressLabel"), Qt::LeftButton);
        QTest::mouseClick(&rig.label("makerLogo"), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(opened.pages.size(), opens ? 2 : 0);
        QCOMPARE(rig.label("webAddressLabel").cursor().shape(), opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    void handSetStateShowsWhileItHolds()
    {
        Rig rig(QStringLiteral("update variables set var_str = '0' where kods = 'PRNE';"));
        QVERIFY2(rig.problem().isEmpty(), qPrintable(rig.problem()));
        rig.start();
        const QLabel &byHand = rig.label("machineStateLine");
        // The stop and saw lines with the buttons that hold: "+" marked, "-" not.
        const auto switched = [&rig] {
            QStringList held;
            for (const char *name : {"stopUpButton", "stopDownButton", "sawOffButton", "sawOnButton"}) {
                const auto *button = qobject_cast<const CommandButton *>(&rig.button(name));
                held << (button->holds() ? u'+' : u'-') + QString::fromLatin1(name);
            }
            return QStringList{rig.label("stopStateLine").text(), rig.label("sawStateLine").text(), held.join(u' ')}
                .join(u'|');
        };
        // The start-up download lowers the stop; the saw is not yet switched.
        QCOMPARE(switched(), QStringLiteral("Упор опущен||-stopUpButton +stopDownButton -sawOffButton -sawOnButton"));
        QCOMPARE(byHand.text(), QString());
        // Every text the line takes while the first position runs: the job's
        // own length is never a length by hand, not even before it arrives.
        QStringList shown;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, &sampler, [&] {
            if (shown.isEmpty() || shown.last() != byHand.text())
                shown << byHand.text();
        });
        sampler.start(0);
        QVERIFY(importJob(*rig.station));
        rig.settle();
        sampler.stop();
        QVERIFY2(shown.filter(QStringLiteral("Вручную")).isEmpty(), qPrintable(shown.join(u'|')));
        QCOMPARE(switched(), QStringLiteral("Упор поднят||+stopUpButton -stopDownButton -sawOffButton -sawOnButton"));
        rig.click("sawOnButton");
        rig.click("stopDownButton");
        const QString downSawOn =
            QStringLiteral("Упор опущен|Пила включена|-stopUpButton +stopDownButton -sawOffButton +sawOnButton");
        QCOMPARE(switched(), downSawOn);

        KeypadWindow &keypad = rig.station->keypad();
        keypad.lengthEntry->setText(QStringLiteral("1500,5"));
        keypad.sendButton->click();
        rig.settle();
        QCOMPARE(rig.messages.total(), 0);
        QCOMPARE(byHand.text(), QStringLiteral("Вручную: 1500,5 мм"));
        QCOMPARE(switched(), downSawOn);
        // The next position's own target ends the length by hand.
        rig.click("nextButton");
        QCOMPARE(byHand.text(), QString());
        QCOMPARE(switched(),
                 QStringLiteral("Упор поднят|Пила включена|+stopUpButton -stopDownButton -sawOffButton +sawOnButton"));
        // Shown at the press, not once the homing download has gone out.
        rig.button("zeroButton").click();
        QCOMPARE(byHand.text(), QStringLiteral("Выход в ноль"));
        rig.settle();
        QCOMPARE(byHand.text(), QStringLiteral("Выход в ноль"));
        QCOMPARE(switched(), downSawOn);
        rig.click("sawOffButton");
        QCOMPARE(switched(),
                 QStringLiteral("Упор опущен|Пила выключена|-stopUpButton +stopDownButton +sawOffButton -sawOnButton"));
    }
};

QTEST_MAIN(TestStationRun)
#include "tst_station_run.moc"
