#include "app/job_file_dialog.h"
#include "app/message_boxes.h"
#include "app/qt_russian_texts.h"
#include "tests/dialogs/touch_checks.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

// Reads the modal dialog of the given type once it is open, then lets it go.
template <typename Dialog> class ModalReader
{
public:
    explicit ModalReader(std::function<bool(Dialog *)> read) : m_read(std::move(read))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            // The reader says when it has seen all it needs (a file list fills later).
            if (dialog && m_read(dialog))
                m_timer.stop();
        });
        m_timer.start(10);
    }

private:
    std::function<bool(Dialog *)> m_read;
    QTimer m_timer;
};

const QString RangeMessage =
    QStringLiteral("Размер не соответствует заданному диапазону!!!\r\nДИАПАЗОН РАБОТЫ от 150 до 6000 мм");

} // namespace

// Qt's own dialogs and widgets speak the station's language, and the
// station's boxes and file dialog take a gloved finger. The test runs as on
// a machine whose LANG says nothing of Russian (see main below).
class TestQtRussianTexts : public QObject
{
    Q_OBJECT
private:
    // The dialog read while it is open, then cancelled.
    void readJobFileDialog(const QString &folder)
    {
        QStringList texts;
        QStringList details;
        QString small;
        // The list as it opens, then on a later tick, laid out again, the details.
        const ModalReader<QFileDialog> reader([&](QFileDialog *dialog) {
            auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            const QModelIndex row = list->model()->index(0, 0, list->rootIndex());
            if (!row.isValid() || row.siblingAtColumn(1).data().toString().isEmpty())
                return false;
            small += TouchChecks::tooSmallForAGlove(dialog);
            if (dialog->viewMode() != QFileDialog::Detail) {
                dialog->setViewMode(QFileDialog::Detail);
                return false;
            }
            details << row.data().toString() << row.siblingAtColumn(1).data().toString()
                    << row.siblingAtColumn(3).data().toString();
            // The text of an item keeps a margin on either side.
            const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            for (int column = 1; column < 4; ++column) {
                const QModelIndex cell = row.siblingAtColumn(column);
                if (list->visualRect(cell).width() <
                    list->fontMetrics().horizontalAdvance(cell.data().toString()) + margins)
                    small += QStringLiteral("detail column %1 cut short; ").arg(column);
            }
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                texts << label->text();
            for (const QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
                texts << button->text();
            dialog->reject();
            return true;
        });
        QCOMPARE(makeJobFileDialog(nullptr)(folder), QString());
        QVERIFY2(texts.contains(QStringLiteral("Типы файлов:")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("&Открыть")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("Отмена")), qPrintable(texts.join(u'|')));
        // Not "1.28 KiB" and "17 Jan 2024 08:05:00".
        QCOMPARE(details, (QStringList{QStringLiteral("240117.txt"), QStringLiteral("1,3 кБ"),
                                       QStringLiteral("17.01.2024 08:05")}));
        QCOMPARE(small, QString());
    }

private slots:
    void initTestCase()
    {
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
            QSKIP("Qt's Russian texts are missing: install qt6-translations-l10n (scripts/install-deps.sh)");
        QCOMPARE(useRussianForQt(*QCoreApplication::instance()), QString());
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

    // Under LANG=C Qt would say "December" and "Mon".
    void datesInRussian()
    {
        const QDate date(2026, 12, 13);
        QCalendarWidget calendar;
        calendar.setSelectedDate(date);
        calendar.show();
        const auto *month = calendar.findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("декабрь"));
        const QAbstractItemModel *days = calendar.findChild<QTableView *>()->model();
        QCOMPARE(days->data(days->index(0, 1)).toString(), QStringLiteral("пн"));

        QDateEdit dateBox(date);
        QCOMPARE(dateBox.text(), QStringLiteral("13.12.2026"));
    }

    // The job button's dialog, as the operator gets it: read while it is
    // open, then cancelled.
    void jobFileDialog()
    {
        QTemporaryDir folder;
        QFile job(folder.filePath(QStringLiteral("240117.txt")));
        QVERIFY(job.open(QIODevice::WriteOnly));
        QVERIFY(job.write(QByteArray(1311, 'x')) == 1311);
        QVERIFY(job.flush());
        QVERIFY(job.setFileTime(QDateTime(QDate(2024, 1, 17), QTime(8, 5)), QFileDevice::FileModificationTime));
        job.close();

        // Twice: Qt's dialog keeps its column widths from one opening to the
        // next, and the second opening is the one the operator mostly gets.
        for (int opening = 0; opening < 2 && !QTest::currentTestFailed(); ++opening)
            readJobFileDialog(folder.path());
    }

    // The range refusal: its whole text, one button to close it, every
    // button a finger high, on the smallest screen of the line.
    void stationBoxes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("range refusal") << 0 << RangeMessage;
        QTest::newRow("error") << 0 << QStringLiteral("Порт закрыт!!!");
        QTest::newRow("message") << 1 << QStringLiteral("Скорость изменили!!!");
    }
    void stationBoxes()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        MessageBoxes boxes;
        if (kind == 0)
            boxes.showError(text);
        else
            boxes.showMessage(text);
        QPointer<QMessageBox> box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));

        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(TouchChecks::tooSmallForAGlove(box), QString());
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QCOMPARE(label->text(), text);
        // Shown whole: the label has the room its text asks for.
        const QSize needed =
            label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width())) : label->sizeHint();
        QVERIFY2(label->width() >= needed.width() && label->height() >= needed.height(),
                 qPrintable(QStringLiteral("%1x%2 for %3x%4")
                                .arg(label->width())
                                .arg(label->height())
                                .arg(needed.width())
                                .arg(needed.height())));
        // Each line of the message on one line of the box.
        for (const QString &line : text.split(QStringLiteral("\r\n")))
            QVERIFY2(label->fontMetrics().horizontalAdvance(line) <= label->contentsRect().width(), qPrintable(line));
        QVERIFY(box->frameGeometry().width() <= 1024 && box->frameGeometry().height() <= 768);
        box->buttons().constFirst()->click();
        QTRY_VERIFY(!box);
    }
};

int main(int argc, char *argv[])
{
    // A machine set up in English or not at all.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TestQtRussianTexts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qt_russian_texts.moc"
