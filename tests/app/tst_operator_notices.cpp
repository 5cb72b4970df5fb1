/*
 * Puts up real message boxes and a failure notice and checks what the operator would see. An
 * ordinary box has to hand control back at once and live on in the event loop, while the box shown
 * before exit has to keep its caller waiting until it is closed. The notice is fed reports, and
 * its view is watched appearing and disappearing with them. The tests build their own windows and
 * objects, so they share no state and need no order.
 */
#include "app/failure_notice_view.h"
#include "app/message_boxes.h"
#include "core/event_log.h"
#include "core/failure_notice.h"
#include "tests/support/recording_messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The message boxes and the failure notice as the operator gets them.
class TestOperatorNotices : public QObject
{
    Q_OBJECT
private slots:
    void boxesNeverHoldTheirCaller_data()
    {
        // 0 calls showError, any other value calls showMessage.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QMessageBox::Icon>("icon");
        // The flags type is spelled out in the rows because a test row accepts only values of the
        // exact column type, and a bare QMessageBox::Ok is a single enum value.
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::newRow("error") << 0 << QMessageBox::Critical << QMessageBox::StandardButtons(QMessageBox::Ok);
        QTest::newRow("message") << 1 << QMessageBox::NoIcon << QMessageBox::StandardButtons(QMessageBox::Ok);
    }

    void boxesNeverHoldTheirCaller()
    {
        QFETCH(int, kind);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QMessageBox::StandardButtons, buttons);

        QWidget mainWindow;
        mainWindow.show();
        MessageBoxes boxes;
        boxes.setParentWindow(&mainWindow);
        bool returned = false;
        bool held = false;
        // Runs only inside a box's own loop if the call did not return.
        QTimer::singleShot(0, this, [&] {
            if (returned)
                return;
            // Closing the box ends its nested loop, so a blocking call fails the check below
            // instead of hanging the test.
            held = true;
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        // Outside text (a port, a printer, a folder) shows as it is, even when it looks like markup.
        const QString text = QStringLiteral("Не удалось открыть порт \"<b>COM3</b>\": порт занят другой программой");
        if (kind == 0)
            boxes.showError(text);
        else
            boxes.showMessage(text);
        returned = true;
        QVERIFY(!held);

        // The guarded pointer turns null when the box is destroyed, so the last check proves that
        // a closed box is deleted and not merely hidden.
        QPointer<QMessageBox> box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->icon(), icon);
        QCOMPARE(box->standardButtons(), buttons);
        QCOMPARE(box->windowTitle(), QApplication::applicationName());
        QVERIFY(box->parentWidget() == &mainWindow || box->parentWidget() == QApplication::activeWindow());
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!box);
    }

    // Before the program ends there is no event loop to show a box later:
    // the refusal waits until the operator has closed it.
    void theRefusalBeforeExitWaits()
    {
        MessageBoxes boxes;
        QString seen;
        QTimer reader;
        connect(&reader, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            reader.stop();
            seen = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        // The timer must already run when the blocking call starts, since its ticks then come from
        // the box's own loop. It repeats because an early tick may find no box yet.
        reader.start(10);
        boxes.showErrorBeforeExit(QStringLiteral("Станция уже запущена в этой папке"));
        QCOMPARE(seen, QStringLiteral("Станция уже запущена в этой папке"));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void theNoticeShowsWhileSomethingFailsAndGoesWhenPressed()
    {
        QWidget mainWindow;
        RecordingMessages messages;
        EventLog events;
        FailureNotice notice(messages, events);
        // Declared last, the view is destroyed first, before the notice and the window it was
        // given.
        FailureNoticeView view(notice, messages, &mainWindow);
        mainWindow.show();
        QVERIFY(!view.isVisible());

        notice.report(QStringLiteral("Этикетка не напечатана"), QStringLiteral("принтер выключен"));
        notice.report(QStringLiteral("Этикетка не напечатана"), QStringLiteral("нет бумаги"));
        QVERIFY(view.isVisible());
        // Two reports under one subject make one entry: the count becomes 2 and the newer reason
        // replaces "принтер выключен".
        QVERIFY2(view.text().startsWith(QStringLiteral("Этикетка не напечатана (2): нет бумаги\n")),
                 qPrintable(view.text()));
        QVERIFY(view.minimumHeight() >= 80);

        QTest::mouseClick(&view, Qt::LeftButton);
        QVERIFY(!view.isVisible());
        QCOMPARE(notice.text(), QString());
        // A press empties the notice but does not silence the subject: the same failure reported
        // again brings the view back, and clearing that subject hides it without a press.
        notice.report(QStringLiteral("Этикетка не напечатана"), QStringLiteral("нет бумаги"));
        QVERIFY(view.isVisible());
        notice.cleared(QStringLiteral("Этикетка не напечатана"));
        QVERIFY(!view.isVisible());
    }
};

QTEST_MAIN(TestOperatorNotices)
#include "tst_operator_notices.moc"
