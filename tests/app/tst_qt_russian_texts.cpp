#include "app/job_file_dialog.h"
#include "app/qt_russian_texts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Qt's own dialogs and buttons speak the station's language.
class TestQtRussianTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
            QSKIP("Qt's Russian texts are missing: install qt6-translations-l10n (scripts/install-deps.sh)");
        QVERIFY(installQtRussianTexts(*QCoreApplication::instance()));
    }

    void messageBoxButtons_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("Cancel") << QMessageBox::Cancel << QStringLiteral("Отмена");
        QTest::newRow("Close") << QMessageBox::Close << QStringLiteral("Закрыть");
    }
    void messageBoxButtons()
    {
        QFETCH(QMessageBox::StandardButton, button);
        QFETCH(QString, text);
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Varmet"), QStringLiteral("x"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Close);
        QCOMPARE(box.button(button)->text().remove(u'&'), text);
    }

    // The job button's dialog, as the operator gets it: read while it is
    // open, then cancelled.
    void jobFileDialog()
    {
        QStringList texts;
        QTimer reader;
        connect(&reader, &QTimer::timeout, this, [&texts, &reader] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            reader.stop();
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                texts << label->text();
            for (const QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
                texts << button->text();
            dialog->reject();
        });
        reader.start(10);
        QCOMPARE(makeJobFileDialog(nullptr)(QDir::tempPath()), QString());
        QVERIFY2(texts.contains(QStringLiteral("Типы файлов:")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("&Открыть")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("Отмена")), qPrintable(texts.join(u'|')));
    }
};

QTEST_MAIN(TestQtRussianTexts)
#include "tst_qt_russian_texts.moc"
