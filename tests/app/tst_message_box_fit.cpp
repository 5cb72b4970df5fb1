#include "app/message_boxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

// The station's message boxes on the smallest screen of the line, under a
// real window manager (run through with_window_manager.sh): a long message,
// even one naming a device or folder path longer than a line, shows whole,
// wrapped inside the box, and the box inside the screen.
class TestMessageBoxFit : public QObject
{
    Q_OBJECT

    static QMessageBox *shownBox()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

private slots:
    void longTextsWrapInsideTheBox_data()
    {
        QTest::addColumn<QString>("text");
        const QString device = QStringLiteral(
            "/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_8c2a1b7d9e4fed11a2b3c4d5e6f70812-"
            "if00-port0");
        // As the link reports a loss.
        QTest::newRow("link lost, a by-id device")
            << QStringLiteral("Связь с контроллером оси потеряна, порт \"%1\" закрыт\nInput/output error").arg(device);
        QTest::newRow("a folder path longer than a line")
            << QStringLiteral("Папка перезаказов не записана: /home/operator/Varmet/Remakes/"
                              "очень_длинное_имя_папки_оптимизатора_без_пробелов_на_сетевом_диске_цеха_номер_2 "
                              "доступна только для чтения.");
        QTest::newRow("200 characters of words") << QStringLiteral("Этикетка не напечатана: ").repeated(9);
    }

    void longTextsWrapInsideTheBox()
    {
        QFETCH(QString, text);
        QVERIFY(text.size() >= 150);
        QWidget window;
        window.resize(400, 300);
        window.show();
        MessageBoxes boxes;
        boxes.setParentWindow(&window);
        boxes.showError(text);
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = shownBox()) != nullptr);
        QTRY_VERIFY(box->frameGeometry() != box->geometry());
        QTest::qWait(200);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(box->frameGeometry()), qPrintable(QStringLiteral("box %1,%2 %3x%4 on a %5x%6 screen")
                                                                       .arg(box->frameGeometry().x())
                                                                       .arg(box->frameGeometry().y())
                                                                       .arg(box->frameGeometry().width())
                                                                       .arg(box->frameGeometry().height())
                                                                       .arg(screen.width())
                                                                       .arg(screen.height())));
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        // Whole: the label is as wide and as high as its wrapped text needs,
        // and lies inside the box.
        QVERIFY2(label->minimumSizeHint().width() <= label->width(),
                 qPrintable(
                     QStringLiteral("needs %1 px, has %2").arg(label->minimumSizeHint().width()).arg(label->width())));
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
        QVERIFY(box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size())));
        // What assistive tools read is the message as written.
        QCOMPARE(label->accessibleName().isEmpty() ? label->text() : label->accessibleName(), text);
        box->close();
    }
};

QTEST_MAIN(TestMessageBoxFit)
#include "tst_message_box_fit.moc"
