/*
 * Checks that a box around a wrapping label keeps its size while only digits in the text change,
 * and follows the text when lines or font change. A column of two labels is the test bed: it
 * counts layout requests reaching it and paints of the lower label. The first test shows the
 * column, clears both counters, then changes text and font in turn. The second asks the box's
 * static comparison directly, one row per pair of texts.
 */
#include "app/steady_size_box.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTest>

namespace {

const QString TwoLines = QStringLiteral("Связь есть\nпоследний ответ 12:00:00");

// A narrow column as the main window's right one: a wrapping label in the
// box over another wrapping label. Counts the layout requests that reach
// the column and the paints of the label below.
class Column : public QWidget
{
public:
    Column()
    {
        for (QLabel *text : {label, below}) {
            text->setWordWrap(true);
            // Ignored width keeps a long text from widening the column, so it has to wrap within
            // the 160 pixels set below.
            text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        label->setText(TwoLines);
        below->setText(QStringLiteral("Порезано 3 из 12"));
        // Paint events go to the lower label itself, not to the column, so only a filter on it can
        // count them.
        below->installEventFilter(this);
        auto *layout = new QVBoxLayout(this);
        box = new SteadySizeBox(label);
        layout->addWidget(box);
        layout->addWidget(below);
        layout->addStretch();
        resize(160, 400);
    }

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++layoutRequests;
        return QWidget::event(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == below && event->type() == QEvent::Paint)
            ++belowPaints;
        return QWidget::eventFilter(watched, event);
    }

    QLabel *label = new QLabel;
    QLabel *below = new QLabel;
    SteadySizeBox *box = nullptr;
    int layoutRequests = 0;
    int belowPaints = 0;
};

} // namespace

class SteadySizeBoxTest : public QObject
{
    Q_OBJECT

private slots:
    // A new time lays out nothing around the box; more lines, fewer lines or
    // a bigger font move the label below as they would without the box.
    void sizeFollowsTheLinesNotTheTime()
    {
        Column column;
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        // Works off the layout and paint events left from showing the window, so that the height
        // taken next is the settled one.
        QCoreApplication::processEvents();
        const int twoLines = column.box->height();
        QCOMPARE(column.below->y(), column.box->geometry().bottom() + 1 + column.layout()->spacing());

        column.layoutRequests = 0;
        column.belowPaints = 0;
        column.label->setText(QStringLiteral("Связь есть\nпоследний ответ 12:00:01"));
        // Layout requests and repaints are queued, so the zero counts mean something only after
        // the queue has run.
        QCoreApplication::processEvents();
        QCOMPARE(column.layoutRequests, 0);
        QCOMPARE(column.belowPaints, 0);
        QCOMPARE(column.box->height(), twoLines);

        column.label->setText(QStringLiteral("Ждём ответа контроллера\nНет связи с базой данных"));
        QTRY_VERIFY(column.box->height() > twoLines);
        QCOMPARE(column.label->height(), column.box->height());
        QCOMPARE(column.below->y(), column.box->geometry().bottom() + 1 + column.layout()->spacing());

        column.label->setText(TwoLines);
        QTRY_COMPARE(column.box->height(), twoLines);

        QFont bigger = column.label->font();
        // QFontInfo gives the size really in use; a font set in points reports -1 as its own
        // pixelSize().
        bigger.setPixelSize(2 * QFontInfo(bigger).pixelSize());
        column.label->setFont(bigger);
        QTRY_VERIFY(column.box->height() > twoLines);
        QCOMPARE(column.below->y(), column.box->geometry().bottom() + 1 + column.layout()->spacing());
    }

    void sameRoom_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("same");
        QTest::newRow("the time moved on")
            << TwoLines << QStringLiteral("Связь есть\nпоследний ответ 23:59:59") << true;
        // Both texts have the same length and the same digits, so comparing lengths alone would
        // wrongly pass this row.
        QTest::newRow("another state") << TwoLines << QStringLiteral("Связь нет!\nпоследний ответ 12:00:00") << false;
        QTest::newRow("a digit became a letter") << QStringLiteral("12") << QStringLiteral("1x") << false;
        QTest::newRow("one digit more") << QStringLiteral("9") << QStringLiteral("10") << false;
    }
    void sameRoom()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, same);
        QCOMPARE(SteadySizeBox::sameRoom(before, after), same);
    }
};

QTEST_MAIN(SteadySizeBoxTest)
#include "tst_steady_size_box.moc"
