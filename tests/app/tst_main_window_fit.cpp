#include "app/database_indicator.h"
#include "app/link_indicator.h"
#include "app/main_window_figures.h"
#include "app/named_control.h"
#include "app/session_lists.h"
#include "app/station.h"
#include "core/event_log.h"
#include "core/failure_notice.h"
#include "tests/support/recording_messages.h"
#include "tests/support/scroll_arrows.h"
#include "tests/support/temp_station.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// Controls that lie over another on purpose.
const QList<QPair<QString, QString>> intendedOverlays = {
    {QStringLiteral("positionPicture"), QStringLiteral("failureNotice")}, // the notice over the picture's top
    {QStringLiteral("positionPicture"), QStringLiteral("nextStepLine")},  // what to do next over its foot
};

// The order of the arguments does not matter: a pair is accepted whichever of the two widgets
// comes first.
bool intendedOverlay(const QWidget *a, const QWidget *b)
{
    for (const auto &[under, over] : intendedOverlays) {
        if ((a->objectName() == under && b->objectName() == over) ||
            (a->objectName() == over && b->objectName() == under))
            return true;
    }
    return false;
}

// The controls an operator sees: visible named widgets of the window that
// hold no named control of their own (the strips and columns do).
QList<QWidget *> visibleControls(const QWidget &window)
{
    // isVisibleTo asks whether a widget would show with the window, so one scrolled out of sight
    // on a small screen still counts.
    QList<QWidget *> controls;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")) || !widget->isVisibleTo(&window))
            continue;
        bool holdsControls = false;
        // Names starting with qt_ belong to Qt's own inner widgets, such as the viewport of a
        // list. Without leaving them out here, a list would pass for a container and drop out of
        // the checks.
        for (const QWidget *inner : widget->findChildren<QWidget *>()) {
            if (!inner->objectName().isEmpty() && !inner->objectName().startsWith(QStringLiteral("qt_")))
                holdsControls = true;
        }
        if (!holdsControls)
            controls.append(widget);
    }
    return controls;
}

QRect inWindow(const QWidget *control, const QWidget &window)
{
    // Controls sit in different parents, so their own geometry cannot be compared; mapping to the
    // window gives them all one origin.
    return QRect(control->mapTo(&window, QPoint(0, 0)), control->size());
}

QString describe(const QWidget *control, const QWidget &window)
{
    const QRect r = inWindow(control, window);
    return control->objectName() + QStringLiteral(" %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Position num gets the length 1450.5 + num, so number 14, at index 13, is 1464.5 and number 999
// is 2449.5. The tests expect these figures. With 0 positions the order serves just for its name.
OrderSession::Order longOrder(int positions)
{
    OrderSession::Order order;
    // The index and the id agree with the first entry initTestCase gives to setOrders, so the
    // loaded order is the one in row 0.
    order.listIndex = 0;
    order.id = 41;
    order.name = QStringLiteral("240117 Стеклопакеты для корпуса Б, второй этаж");
    order.comment = QStringLiteral(";6000;3210;x;4M1");
    for (int num = 1; num <= positions; ++num)
        order.positions.append({num, 1450.5L + num, false});
    return order;
}

} // namespace

// The main window on a real screen under a window manager (run through
// with_window_manager.sh --screen WxH): whatever the screen, the controls
// stand apart, a gloved finger finds each one, texts show whole and the
// current position stays in view.
class TestMainWindowFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip here makes Qt Test pass over all the test functions, so none of them runs without
        // a station.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X display with a window manager: run through tests/app/with_window_manager.sh");
        QVERIFY2(m_folder.isValid(), qPrintable(m_folder.error()));
        // Without a database the start-up stops after placing the window;
        // the order comes straight into the session.
        QVERIFY(QFile::remove(m_folder.databasePath()));
        m_station = std::make_unique<Station>(m_folder.dir(), m_messages, m_events);
        m_station->show();
        const MainWindow &form = m_station->mainWindow;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The window manager places the window some time after show, hence the retries. The frame
        // has to start at the top left corner, take the full width and end 20 pixels above the
        // bottom.
        QTRY_COMPARE_WITH_TIMEOUT(form.frameGeometry(), QRect(0, 0, screen.width(), screen.height() - 20), 10000);
        QCOMPARE(label("projectTitle").text(), QStringLiteral("Проект не выбран!!!"));

        OrderSession &session = m_station->workflow.session;
        session.setJobFile(QStringLiteral("/jobs/Смена 7/240117.txt"));
        // One long name and one short: listEntriesShowWhole compares the heights of the two rows,
        // and the touch test measures the short one.
        session.setOrders({{41, longOrder(0).name}, {42, QStringLiteral("240118")}});
        session.loadOrder(longOrder(999));
        session.setCurrent(13);
        // The length of index 13, made current just above; bigFiguresGrowWithTheScreen expects it
        // as 1464,5.
        session.setShownTarget(1464.5L);
        // The poll is run by hand and the two signals are emitted in place of their owners, so the
        // figure, the sheet label and the emergency label hold text when they are measured.
        m_station->workflow.monitor.pollTick();
        emit m_station->workflow.sequencer.sheetChanged(QStringLiteral("Лист: 6000X3210  4M1"));
        emit m_station->reports.emergencyNoticeChanged(QStringLiteral("Аварийный стоп"));
        QTest::qWait(200);
    }

    void screenIsLargeEnoughOrSaysSo()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const bool largeEnough = screen.width() >= 1024 && screen.height() >= 768;
        const auto &scroll = control<QScrollArea>("windowScrollArea");
        // The notice and the scroll bars go together: both on a screen under 1024 x 768, neither
        // on a larger one. One scroll bar is enough.
        QCOMPARE(label("screenTooSmallNotice").isVisible(), !largeEnough);
        QCOMPARE(scroll.verticalScrollBar()->isVisible() || scroll.horizontalScrollBar()->isVisible(), !largeEnough);
    }

    void noTwoControlsOverlap()
    {
        const MainWindow &form = m_station->mainWindow;
        const QList<QWidget *> controls = visibleControls(form);
        // Guards against an empty pass: if the search found few controls, the loops below would
        // prove little.
        QVERIFY(controls.size() > 25);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                const QWidget *a = controls.at(i);
                const QWidget *b = controls.at(j);
                if (a->isAncestorOf(b) || b->isAncestorOf(a) || intendedOverlay(a, b))
                    continue;
                // Edges that merely touch do not count: a control 10 wide at x 0 and its neighbour
                // at x 10 share no pixel.
                QVERIFY2(!inWindow(a, form).intersects(inWindow(b, form)),
                         qPrintable(describe(a, form) + QStringLiteral(" overlaps ") + describe(b, form)));
            }
        }
    }

    // On a large enough screen every control lies inside the window, and
    // every text shows whole: a one-line label is as wide as its text, a
    // wrapping one as high as its lines.
    void controlsAndTextsShowWhole()
    {
        const MainWindow &form = m_station->mainWindow;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        if (screen.width() < 1024 || screen.height() < 768)
            QSKIP("on a smaller screen the window scrolls");
        for (const QWidget *control : visibleControls(form)) {
            QVERIFY2(form.rect().contains(inWindow(control, form)), qPrintable(describe(control, form)));
            const auto *text = qobject_cast<const QLabel *>(control);
            // A label with a picture has no text to measure.
            if (!text || !text->pixmap().isNull())
                continue;
            if (text->wordWrap())
                QVERIFY2(text->heightForWidth(text->width()) <= text->height(), qPrintable(describe(control, form)));
            else if (qobject_cast<const AlignedFigure *>(control) == nullptr)
                QVERIFY2(text->sizeHint().width() <= text->width() + 1,
                         qPrintable(describe(control, form) + u' ' + text->text()));
        }
    }

    void touchTargetsFitAGlove()
    {
        const MainWindow &form = m_station->mainWindow;
        const int least = 48;
        int buttons = 0;
        for (const QAbstractButton *button : form.findChildren<QAbstractButton *>()) {
            if (!button->isVisibleTo(&form))
                continue;
            ++buttons;
            QVERIFY2(std::min(button->width(), button->height()) >= least, qPrintable(describe(button, form)));
        }
        QVERIFY(buttons >= 11);
        for (const char *name : {"orderList", "positionList"}) {
            const auto &list = control<QListWidget>(name);
            QVERIFY2(list.visualItemRect(list.item(1)).height() >= least, name);
            const QScrollBar *bar = list.verticalScrollBar();
            const QRect shown = QRect(bar->mapTo(&list, QPoint(0, 0)), bar->size()) & list.rect();
            QVERIFY2(shown.width() >= least, name);
            if (!bar->isVisible())
                continue;
            // The bar's arrows as long as they are wide: a finger hits them too.
            QVERIFY2(shortestScrollArrowSide(*bar) >= least, name);
        }
    }

    // The order's name and the positions' lengths show whole; the order's
    // id goes along as data, not as text.
    void listEntriesShowWhole()
    {
        const auto &orders = control<QListWidget>("orderList");
        QCOMPARE(orders.item(0)->text(), longOrder(0).name);
        QCOMPARE(orders.item(0)->data(SessionLists::OrderIdRole).toInt(), 41);
        QVERIFY(orders.visualItemRect(orders.item(0)).height() > orders.visualItemRect(orders.item(1)).height());
        const auto &positions = control<QListWidget>("positionList");
        QCOMPARE(positions.item(14)->text(), QStringLiteral("15 1465,5"));
        QCOMPARE(positions.item(998)->text(), QStringLiteral("999 2449,5"));
        const QFontMetrics metrics(positions.font());
        QVERIFY(metrics.horizontalAdvance(positions.item(998)->text()) <= positions.viewport()->width());
    }

    void currentPositionStaysInView_data()
    {
        QTest::addColumn<int>("index");
        // The rows run in this order on one list: a jump from near the top to the very end, then
        // all the way back.
        QTest::newRow("position 14") << 13;
        QTest::newRow("last of 999") << 998;
        QTest::newRow("back to the first") << 0;
    }
    void currentPositionStaysInView()
    {
        QFETCH(int, index);
        m_station->workflow.session.setCurrent(index);
        const auto &positions = control<QListWidget>("positionList");
        QCOMPARE(positions.currentRow(), index);
        // Retried, as the list may scroll only after the event loop has run.
        QTRY_VERIFY(positions.viewport()->rect().contains(positions.visualItemRect(positions.item(index))));
    }

    // The figures take the share of the screen that 25 mm digits take on a
    // 22-inch 1920 x 1080 screen, and both put the decimal separator at one place.
    void bigFiguresGrowWithTheScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const auto &target = control<AlignedFigure>("targetLength");
        const auto &actual = control<AlignedFigure>("actualPosition");
        QCOMPARE(target.text(), QStringLiteral("1464,5"));
        QCOMPARE(actual.text(), QStringLiteral("0,0")); // the poll's figure, in the same format
        // The tighter direction decides. A 22-inch screen of 1920 x 1080 has about 100 pixels to
        // the inch, so 25 mm is about 99 pixels. At 1366 x 768 the share is 0.711, which asks for
        // 70 - 2 = 68 pixels; below 1024 wide it stays at 0.533, which asks for 50.
        const double share = std::min(screen.width() / 1920.0, screen.height() / 1080.0);
        // The bounding box of the drawn zero, not the line height, which would include empty
        // space.
        const int digit = QFontMetrics(target.font()).tightBoundingRect(QStringLiteral("0")).height();
        QVERIFY2(digit >= int(99 * std::max(share, 1024.0 / 1920.0)) - 2, qPrintable(QString::number(digit)));
        // The common place of the separator is checked through equal font, width and left edge.
        QCOMPARE(actual.font(), target.font());
        QCOMPARE(actual.width(), target.width());
        QCOMPARE(actual.mapToGlobal(QPoint()).x(), target.mapToGlobal(QPoint()).x());
        qInfo("screen %dx%d: digits %d px high, figure %dx%d", screen.width(), screen.height(), digit, target.width(),
              target.height());
    }

    // The link, the database, the stop and the saw read from as far as the
    // figures: capitals at least a third of their digits. Started without its
    // database, the station says so beside the link.
    void machineStateReadsFromAfar()
    {
        const int digit =
            QFontMetrics(control<AlignedFigure>("targetLength").font()).tightBoundingRect(QStringLiteral("0")).height();
        for (const char *name :
             {"linkIndicator", "databaseIndicator", "stopStateLine", "sawStateLine", "nextStepLine"}) {
            const int capital = QFontMetrics(label(name).font()).tightBoundingRect(QStringLiteral("Н")).height();
            QVERIFY2(3 * capital >= digit,
                     qPrintable(QStringLiteral("%1: %2 of %3").arg(QString::fromLatin1(name)).arg(capital).arg(digit)));
        }
        QCOMPARE(label("databaseIndicator").text(), QStringLiteral("База данных: нет"));
        QCOMPARE(label("databaseIndicator").palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(label("linkIndicator").text(), QStringLiteral("Нет порта"));
    }

    // What to do next shows whole over the foot of the picture, even in its
    // longest words, and lays out nothing.
    void nextStepShowsOverThePicture()
    {
        const MainWindow &form = m_station->mainWindow;
        const auto &line = label("nextStepLine");
        QCOMPARE(line.text(), QStringLiteral("Ждите связи с контроллером"));
        QVERIFY(line.isVisible());
        const QRect picture = inWindow(&control<QWidget>("positionPicture"), form);
        QVERIFY2(picture.contains(inWindow(&line, form)), qPrintable(describe(&line, form)));
        QCOMPARE(inWindow(&line, form).bottom(), picture.bottom());
        QVERIFY2(line.heightForWidth(line.width()) <= line.height(), qPrintable(describe(&line, form)));
        const QFontMetrics metrics(line.font());
        const QString longest = QStringLiteral("Связь восстановлена: коснитесь позиции");
        QVERIFY2(metrics.boundingRect(QRect(0, 0, line.width(), 10000), Qt::TextWordWrap, longest).height() <
                     picture.height() / 4,
                 qPrintable(describe(&line, form)));
    }

    // Each state's longest words show whole, and a new state moves no
    // control of the window.
    void stateTextsMoveNothing()
    {
        const MainWindow &form = m_station->mainWindow;
        QList<QPair<QString, QRect>> before;
        for (const QWidget *shown : visibleControls(form))
            before.append({shown->objectName(), inWindow(shown, form)});
        QList<QPair<const char *, QString>> texts;
        for (const auto state : {LinkSupervisor::LinkState::NoPort, LinkSupervisor::LinkState::WaitingForReport,
                                 LinkSupervisor::LinkState::Answering, LinkSupervisor::LinkState::Lost})
            texts.append({"linkIndicator", LinkIndicator::text(state)});
        texts.append({"linkReportTime", LinkIndicator::reportTimeText(QTime(23, 59, 59))});
        texts.append({"databaseIndicator", DatabaseIndicator::text(true)});
        texts.append({"stopStateLine", QStringLiteral("Упор поднят")});
        texts.append({"stopStateLine", QStringLiteral("Упор опущен")});
        texts.append({"sawStateLine", QStringLiteral("Пила выключена")});
        texts.append({"sawStateLine", QStringLiteral("Пила включена")});
        for (const auto &[name, text] : texts) {
            auto &line = const_cast<QLabel &>(label(name));
            line.setText(text);
            QTest::qWait(50); // the layouts have had their turn
            QVERIFY2(line.sizeHint().width() <= line.width() + 1, qPrintable(describe(&line, form) + u' ' + text));
            for (const auto &[other, place] : std::as_const(before)) {
                const QWidget &moved = namedControl<QWidget>(form, other);
                QVERIFY2(inWindow(&moved, form) == place, qPrintable(text + u' ' + describe(&moved, form)));
            }
        }
    }

    // A touch on the stop buttons reads in words; the command stays beside.
    void machineButtonsSayWhatTheyDo()
    {
        const QList<QPair<const char *, QString>> expected = {
            {"stopUpButton", QStringLiteral("Упор вверх")},  {"stopDownButton", QStringLiteral("Упор вниз")},
            {"sawOnButton", QStringLiteral("Пила вкл")},     {"sawOffButton", QStringLiteral("Пила выкл")},
            {"closeButton", QStringLiteral("Выход")},        {"zeroButton", QStringLiteral("Установка нуля")},
            {"orderList", QStringLiteral("Список заказов")}, {"positionList", QStringLiteral("Список позиций")},
        };
        for (const auto &[name, words] : expected)
            QCOMPARE(accessibleName(control<QWidget>(name)), words);
        // A label that shows a value or a message exposes that text itself.
        for (const char *name : {"targetLength", "actualPosition", "sheetLabel", "projectTitle", "linkIndicator",
                                 "emergencyStopLabel", "targetCaption"})
            QCOMPARE(accessibleName(control<QLabel>(name)), label(name).text());
        // The title is the folder that holds the job file, /jobs/Смена 7/240117.txt, not the
        // file's name.
        QCOMPARE(label("projectTitle").text(), QStringLiteral("Смена 7"));
    }

    // A long red notice (a position's picture missing, a failing printer,
    // the database server gone) wraps inside its own place over the picture,
    // a long path or queue name within itself: the window never scrolls
    // sideways for it, and the right column, the strips and Close stay where
    // they were, whole.
    void longNoticeWrapsInItsPlace()
    {
        const MainWindow &form = m_station->mainWindow;
        const QStringList stayingPut = {
            QStringLiteral("targetCaption"),  QStringLiteral("targetLength"),  QStringLiteral("actualCaption"),
            QStringLiteral("actualPosition"), QStringLiteral("linkIndicator"), QStringLiteral("stopUpButton"),
            QStringLiteral("stopDownButton"), QStringLiteral("sawOffButton"),  QStringLiteral("sawOnButton"),
            QStringLiteral("closeButton"),    QStringLiteral("positionList"),  QStringLiteral("rightColumn")};
        QList<QRect> before;
        for (const QString &name : stayingPut)
            before << inWindow(&namedControl<QWidget>(form, name), form);
        const auto &scroll = control<QScrollArea>("windowScrollArea");
        const bool scrolledSideways = scroll.horizontalScrollBar()->isVisible();

        FailureNotice &notice = m_station->failureNotice;
        notice.report(QStringLiteral("Позиция показана не полностью"),
                      QStringLiteral("нет рисунка /home/operator/Задания/Смена_7_корпус_Б_второй_этаж/"
                                     "240117_Стеклопакеты_для_корпуса_Б/240117-13.png"));
        notice.report(QStringLiteral("Этикетка не напечатана"),
                      QStringLiteral("принтер «Zebra_ZD421_цех_2_линия_раскроя_стекла» не отвечает: задание "
                                     "отклонено, очередь печати остановлена администратором"));
        notice.report(QStringLiteral("Нет связи с сервером базы данных"),
                      QStringLiteral("Unable to complete network request to host \"db-server.glass-shop.local\". "
                                     "Failed to establish a connection. Станция работает дальше и подключится "
                                     "снова сама, как только сервер ответит; резы и этикетки ждут его и уйдут тогда."));
        const auto &shown = control<QAbstractButton>("failureNotice");
        QTRY_VERIFY(shown.isVisible());
        QTest::qWait(200); // the layouts have had their turn

        QCOMPARE(scroll.horizontalScrollBar()->isVisible(), scrolledSideways);
        for (qsizetype i = 0; i < stayingPut.size(); ++i) {
            const QWidget &staying = namedControl<QWidget>(form, stayingPut.at(i));
            QVERIFY2(inWindow(&staying, form) == before.at(i), qPrintable(describe(&staying, form)));
        }
        const QRect picture = inWindow(&control<QWidget>("positionPicture"), form);
        const QRect noticeBox = inWindow(&shown, form);
        QVERIFY2(picture.contains(noticeBox), qPrintable(describe(&shown, form)));
        // Every line shows whole: the notice is as high as its wrapped text
        // (below the least screen the station needs it is cut at the picture's foot).
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        if (screen.width() >= 1024 && screen.height() >= 768) {
            QVERIFY2(shown.heightForWidth(shown.width()) <= shown.height(), qPrintable(describe(&shown, form)));
            QVERIFY(shown.height() < picture.height());
        }

        notice.acknowledge();
        QTRY_VERIFY(!shown.isVisible());
    }

    // A swipe over the positions moves the list and chooses nothing: the
    // highlight stays on the current position. A tap still chooses.
    void swipeScrollsAndTapChooses()
    {
        OrderSession &session = m_station->workflow.session;
        session.setCurrent(0);
        auto &positions = const_cast<QListWidget &>(control<QListWidget>("positionList"));
        QWidget *area = positions.viewport();
        QTRY_COMPARE(positions.verticalScrollBar()->value(), 0);
        // Through the X server, as a touch screen's finger comes.
        const QPoint start = area->mapToGlobal(area->rect().center() + QPoint(0, area->height() / 4));
        QStringList swipe{QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()),
                          QStringLiteral("mousedown"), QStringLiteral("1")};
        for (int step = 1; step <= 10; ++step) {
            swipe << QStringLiteral("sleep") << QStringLiteral("0.02") << QStringLiteral("mousemove")
                  << QString::number(start.x()) << QString::number(start.y() - step * area->height() / 20);
        }
        swipe << QStringLiteral("mouseup") << QStringLiteral("1");
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), swipe), 0);
        QTRY_VERIFY(positions.verticalScrollBar()->value() > 0);
        QCOMPARE(positions.currentRow(), 0);
        QCOMPARE(session.currentIndex(), 0);

        const int tapped = positions.indexAt(area->rect().center()).row();
        QVERIFY(tapped > 0);
        QTest::mouseClick(area, Qt::LeftButton, {}, positions.visualItemRect(positions.item(tapped)).center());
        QCOMPARE(positions.currentRow(), tapped);
    }

    // Also runs after a skipped initTestCase, where the pointer is still empty and reset does
    // nothing.
    void cleanupTestCase() { m_station.reset(); }

private:
    template <typename Control> const Control &control(const char *name) const
    {
        return namedControl<Control>(m_station->mainWindow, QString::fromLatin1(name));
    }
    const QLabel &label(const char *name) const { return control<QLabel>(name); }
    static QString accessibleName(const QWidget &control)
    {
        // Qt's query takes a non-const object, while the tests hold const references; the cast
        // only bridges that, as the name is just read.
        return QAccessible::queryAccessibleInterface(const_cast<QWidget *>(&control))->text(QAccessible::Name);
    }

    // Declared before the station, which is built with the folder's path, the messages and the
    // log, so these outlive it.
    TempStation m_folder;
    RecordingMessages m_messages;
    EventLog m_events;
    std::unique_ptr<Station> m_station;
};

QTEST_MAIN(TestMainWindowFit)
#include "tst_main_window_fit.moc"
