/*
 * Checks that OperatorSelection emits chosen when the operator picks a list entry by mouse or
 * keyboard, and stays silent when code moves the current row or a key moves nothing.
 */
#include "app/operator_selection.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

class OperatorSelectionTest : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheOperatorsChoiceCounts()
    {
        QListWidget list;
        list.addItems({QStringLiteral("01 2600"), QStringLiteral("02 850"), QStringLiteral("03 1200")});
        list.resize(200, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto *selection = new OperatorSelection(&list);
        QSignalSpy chosen(selection, &OperatorSelection::chosen);

        // The sequence selects entries itself: no click handler for that.
        list.setCurrentRow(1);
        // Gives a signal sent late, from the event loop, time to arrive before the count is taken
        // as zero.
        QTest::qWait(50);
        QCOMPARE(chosen.count(), 0);

        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the list.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(2)).center());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(list.currentRow(), 2);

        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Up);
        QTRY_COMPARE(chosen.count(), 2);
        QCOMPARE(list.currentRow(), 1);

        // A key that moves nothing chooses nothing.
        QTest::keyClick(&list, Qt::Key_Shift);
        QTest::qWait(50);
        QCOMPARE(chosen.count(), 2);
    }
};

QTEST_MAIN(OperatorSelectionTest)
#include "tst_operator_selection.moc"
