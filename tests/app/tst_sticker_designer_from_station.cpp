/*
 * Builds a station in a temporary folder, clicks through to its sticker designer and measures the
 * window that results. The station supplies the settings window, that window's button opens the
 * designer, and the test picks the designer out of the application's top-level widgets. The checks
 * then narrow from the window frame to the scroll area, to single controls and to scroll bar
 * arrows. They run in that order because positions mean something only once the window is on
 * screen and has settled.
 */
#include "app/station.h"
#include "core/event_log.h"
#include "dialogs/machine_settings_window.h"
#include "labels/default_template.h"
#include "labels/sticker_designer.h"
#include "tests/support/recording_messages.h"
#include "tests/support/scroll_arrows.h"
#include "tests/support/temp_station.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>

// The sticker designer as the operator opens it, from the station's settings
// window on the line's smallest screen under a window manager (run through
// with_window_manager.sh --screen 1024x768): the designer alone fits a
// 1024 x 768 screen, but opened from a window sized for gloves it took that
// window's sizes and ran off the screen's right edge.
class TestStickerDesignerFromStation : public QObject
{
    Q_OBJECT
private slots:
    void fitsTheScreenWhole()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X display with a window manager: run through tests/app/with_window_manager.sh");
        TempStation folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.error()));
        QVERIFY(QFile::remove(folder.databasePath()));
        writeDefaultStickerTemplate(folder.dir());
        RecordingMessages messages;
        EventLog events;
        // Declared after the folder, messages and events it is given, so it is destroyed before
        // them.
        auto station = std::make_unique<Station>(folder.dir(), messages, events);
        station->stickerReport.loadTemplate();
        station->show();
        MachineSettingsWindow &settings = station->machineSettings();
        settings.show();
        // The designer must be opened from a window that already has its real size on screen, so
        // the click waits for this.
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        settings.stickerDesignerButton->click();

        StickerDesigner *designer = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<StickerDesigner *>(window))
                designer = found;
        }
        QVERIFY(designer);
        QVERIFY(QTest::qWaitForWindowExposed(designer));
        const QRect screen = designer->screen()->availableGeometry();
        // The window manager maximizes in its own time, so the state is polled for up to ten
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(designer->isMaximized() && screen.contains(designer->frameGeometry()), 10000);
        // A resize that arrives just after the first match would go unseen without this pause and
        // the second look.
        QTest::qWait(200);
        QVERIFY2(screen.contains(designer->frameGeometry()), qPrintable(QStringLiteral("%1x%2")
                                                                            .arg(designer->frameGeometry().width())
                                                                            .arg(designer->frameGeometry().height())));

        const auto &scroller = *designer->findChild<QScrollArea *>(QStringLiteral("designerScroller"));
        QVERIFY2(!scroller.horizontalScrollBar()->isVisible() && !scroller.verticalScrollBar()->isVisible(),
                 qPrintable(QStringLiteral("needs %1x%2")
                                .arg(scroller.widget()->minimumSizeHint().width())
                                .arg(scroller.widget()->minimumSizeHint().height())));
        // Both rectangles compared below are in global coordinates; the viewport's leaves out
        // whatever is scrolled out of sight.
        const QRect shown(scroller.viewport()->mapToGlobal(QPoint(0, 0)), scroller.viewport()->size());
        int controls = 0;
        for (QWidget *child : designer->findChildren<QWidget *>()) {
            // A spin box's inner line edit is skipped because the spin box itself is checked;
            // hidden controls have no place on screen to judge.
            if (qobject_cast<QAbstractSpinBox *>(child->parentWidget()) || !child->isVisible())
                continue;
            if (!qobject_cast<QAbstractButton *>(child) && !qobject_cast<QComboBox *>(child) &&
                !qobject_cast<QLineEdit *>(child) && !qobject_cast<QAbstractSpinBox *>(child))
                continue;
            if (child->parentWidget() && qobject_cast<QScrollBar *>(child->parentWidget()))
                continue;
            ++controls;
            const QRect at(child->mapToGlobal(QPoint(0, 0)), child->size());
            const QString name = child->objectName() + u' ' + child->property("text").toString();
            QVERIFY2(shown.contains(at) && screen.contains(at), qPrintable(name));
        }
        // Without a minimum count the loop would pass even if its filters let nothing through; at
        // least 16 controls must have been checked.
        QVERIFY(controls > 15);
        // Scroll bars and their arrows (as long as the bar is wide) for a glove.
        for (const QScrollBar *bar : designer->findChildren<QScrollBar *>()) {
            if (bar->isVisible())
                QVERIFY2(shortestScrollArrowSide(*bar) >= 48, qPrintable(bar->parentWidget()->objectName()));
        }
        designer->close();
    }
};

QTEST_MAIN(TestStickerDesignerFromStation)
#include "tst_sticker_designer_from_station.moc"
