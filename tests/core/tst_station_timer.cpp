#include "core/station_timer.h"
#include "tests/support/pause.h"
#include "tests/support/virtual_clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <optional>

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
        pauseMs(100);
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
                pauseMs(200);
            --depth;
        });
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 2000);
        timer.setEnabled(false);
        QCOMPARE(deepest, 2);
    }

    // A handler that switches its timer off, or to another interval, inside
    // its tick is obeyed: no tick at the old interval follows.
    void handlerStopsOrRetimesItsOwnTimer()
    {
        StationTimer timer(10, true);
        int ticks = 0;
        connect(&timer, &StationTimer::timeout, this, [&] {
            if (++ticks == 1)
                timer.setEnabled(false);
        });
        QTRY_COMPARE_WITH_TIMEOUT(ticks, 1, 1000);
        pauseMs(100);
        QCOMPARE(ticks, 1);

        StationTimer retimed(10, true);
        int retimedTicks = 0;
        connect(&retimed, &StationTimer::timeout, this, [&] {
            if (++retimedTicks == 1)
                retimed.setInterval(60000);
        });
        QTRY_COMPARE_WITH_TIMEOUT(retimedTicks, 1, 1000);
        pauseMs(100);
        QCOMPARE(retimedTicks, 1);
    }

    // An object a tick's handler deletes later is gone once the pause that
    // ran the tick has handled its events, on either clock: the virtual
    // clock delivers its ticks as a real timer does, inside an event.
    void objectDeletedLaterInATickGoesWithThePause_data()
    {
        QTest::addColumn<bool>("virtualClock");
        QTest::newRow("real clock") << false;
        QTest::newRow("virtual clock") << true;
    }
    void objectDeletedLaterInATickGoesWithThePause()
    {
        QFETCH(bool, virtualClock);
        std::optional<VirtualClock> clock;
        if (virtualClock)
            clock.emplace();
        StationTimer timer(10, true);
        QPointer<QObject> doomed = new QObject;
        connect(&timer, &StationTimer::timeout, this, [&] {
            timer.setEnabled(false);
            if (doomed)
                doomed->deleteLater();
        });
        // A loaded machine may hold the real timer's tick back: pause on.
        for (int i = 0; i < 50 && timer.isEnabled(); ++i)
            pauseMs(100);
        QVERIFY(!timer.isEnabled());
        QVERIFY(doomed.isNull());
    }

    void pauseWaitsAtLeastItsTime()
    {
        QElapsedTimer clock;
        clock.start();
        pauseMs(120);
        QVERIFY(clock.elapsed() >= 120);
    }

    void zeroPauseRunsPendingEventsOnce()
    {
        bool ran = false;
        QMetaObject::invokeMethod(
            this, [&] { ran = true; }, Qt::QueuedConnection);
        pauseMs(0);
        QVERIFY(ran);
    }

    // On the virtual clock a pause runs the ticks due within it at their
    // exact times, two timers interleaved in time order, and ends exactly
    // at its nominal length.
    void virtualPauseRunsDueTicksInTimeOrder()
    {
        VirtualClock clock;
        StationTimer fast(30, true);
        StationTimer slow(50, true);
        StationTimer silent(0, true);
        QStringList ticks;
        const auto note = [&](const char *name) {
            return [&ticks, &clock, name] {
                ticks << QStringLiteral("%1@%2").arg(QLatin1String(name)).arg(clock.nowMs());
            };
        };
        connect(&fast, &StationTimer::timeout, this, note("fast"));
        connect(&slow, &StationTimer::timeout, this, note("slow"));
        connect(&silent, &StationTimer::timeout, this, note("silent"));
        pauseMs(100);
        QCOMPARE(ticks, (QStringList{QStringLiteral("fast@30"), QStringLiteral("slow@50"), QStringLiteral("fast@60"),
                                     QStringLiteral("fast@90"), QStringLiteral("slow@100")}));
        QCOMPARE(clock.nowMs(), 100);
        fast.setEnabled(false);
        ticks.clear();
        pauseMs(50);
        QCOMPARE(ticks, QStringList{QStringLiteral("slow@150")});
        QCOMPARE(clock.nowMs(), 150);
    }

    // A tick whose handler pauses holds the outer pause past its end, and
    // ticks due meanwhile run nested, once each, with none run twice.
    void virtualTicksNestInsideAPause()
    {
        VirtualClock clock;
        StationTimer timer(20, true);
        QList<qint64> tickTimes;
        int depth = 0;
        int deepest = 0;
        connect(&timer, &StationTimer::timeout, this, [&] {
            tickTimes << clock.nowMs();
            ++depth;
            deepest = std::max(deepest, depth);
            if (tickTimes.size() == 1)
                pauseMs(70);
            --depth;
        });
        pauseMs(50);
        QCOMPARE(deepest, 2);
        QCOMPARE(tickTimes, (QList<qint64>{20, 40, 60, 80}));
        QCOMPARE(clock.nowMs(), 90);
        QCOMPARE(clock.pauses.size(), 2);
        QCOMPARE(clock.pauses.at(1).atMs, 20);
        QCOMPARE(clock.pauses.at(1).ms, 70);
    }
};

QTEST_GUILESS_MAIN(TestStationTimer)
#include "tst_station_timer.moc"
