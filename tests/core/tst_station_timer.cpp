#include "pause.h"
#include "station_timer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

class TestStationTimer : public QObject
{
    Q_OBJECT
private slots:
    void zeroIntervalNeverTicks()
    {
        StationTimer timer(0, true);
        QSignalSpy ticks(&timer, &StationTimer::timeout);
        timer.setEnabled(false);
        timer.setEnabled(true);
        QVERIFY(!ticks.wait(300));
    }

    void disabledTimerDropsAPendingTick()
    {
        StationTimer timer(10, true);
        QSignalSpy ticks(&timer, &StationTimer::timeout);
        QVERIFY(ticks.wait(1000));
        timer.setEnabled(false);
        ticks.clear();
        PauseMs(100);
        QCOMPARE(ticks.count(), 0);
    }

    // A tick's handler that pauses lets further ticks run inside the pause,
    // nested, as the cycle monitor expects of its timer.
    void ticksNestInsideAPause()
    {
        StationTimer timer(20, true);
        int depth = 0;
        int deepest = 0;
        int ticks = 0;
        connect(&timer, &StationTimer::timeout, this, [&] {
            ++ticks;
            ++depth;
            deepest = std::max(deepest, depth);
            if (ticks == 1)
                PauseMs(200);
            --depth;
        });
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 2000);
        timer.setEnabled(false);
        QCOMPARE(deepest, 2);
    }

    void pauseWaitsAtLeastItsTime()
    {
        QElapsedTimer clock;
        clock.start();
        PauseMs(120);
        QVERIFY(clock.elapsed() >= 120);
    }

    void zeroPauseRunsPendingEventsOnce()
    {
        bool ran = false;
        QMetaObject::invokeMethod(this, [&] { ran = true; }, Qt::QueuedConnection);
        PauseMs(0);
        QVERIFY(ran);
    }
};

QTEST_GUILESS_MAIN(TestStationTimer)
#include "tst_station_timer.moc"
