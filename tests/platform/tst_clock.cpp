/*
 * Tests the application clock. With a VirtualClock installed, pauses and timers run on simulated
 * time that the test moves forward, so ten seconds pass at once. With none installed, appClock
 * falls back to a real clock whose pause truly waits. Timers come from appClock().makeTimer() and
 * fire from inside advance or pause. The pump is a callback that pumpEvents calls, which lets a
 * test move time on each turn.
 */
#include "platform/clock.h"
#include "platform/pump.h"

#include <QElapsedTimer>
#include <QtTest>

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Each test gets a fresh clock starting at 0 ms, which the absolute times in the tests
        // rely on.
        clock_ = std::make_unique<VirtualClock>();
        setAppClock(clock_.get());
    }
    void cleanup()
    {
        // The global is cleared before the clock is destroyed, so appClock never refers to a freed
        // clock.
        setAppClock(nullptr);
        setPump({});
        clock_.reset();
    }

    void tenSecondPauseTakesNoRealTime()
    {
        QElapsedTimer real;
        real.start();
        appClock().pause(10000);
        QCOMPARE(appClock().nowMs(), qint64(10000));
        // Ticks are whole 100 ms steps: 10000 / 100 = 100.
        QCOMPARE(appClock().ticks(), qint64(100));
        QCOMPARE(vc().pausedMs(), qint64(10000));
        QVERIFY2(real.elapsed() < 1000, "a virtual pause must not sleep");
    }

    void tickCounterCountsHundredMs()
    {
        // Ticks are rounded down: 99 ms gives 0, 100 gives 1, and 4050 gives 40.
        vc().advance(99);
        QCOMPARE(appClock().ticks(), qint64(0));
        vc().advance(1);
        QCOMPARE(appClock().ticks(), qint64(1));
        vc().advance(3950);
        QCOMPARE(appClock().ticks(), qint64(40));
    }

    void oneShotFiresOnceWhenDue()
    {
        auto t = appClock().makeTimer();
        int fired = 0;
        qint64 firedAt = -1;
        t->setSingleShot(true);
        // Recording nowMs shows that the timer fires at its due time of 100, not at 599, where the
        // advance ends.
        t->onTimeout = [&] { ++fired; firedAt = appClock().nowMs(); };
        t->start(100);
        vc().advance(99);
        QCOMPARE(fired, 0);
        vc().advance(500);
        QCOMPARE(fired, 1);
        QCOMPARE(firedAt, qint64(100));
        QVERIFY(!t->isActive());
    }

    void repeatingTimersFireInOrder()
    {
        auto a = appClock().makeTimer();
        auto b = appClock().makeTimer();
        QStringList order;
        // Both timers are due at 500; a, started first, fires before b there.
        a->onTimeout = [&] { order << QStringLiteral("a%1").arg(appClock().nowMs()); };
        b->onTimeout = [&] { order << QStringLiteral("b%1").arg(appClock().nowMs()); };
        a->start(100);
        b->start(250);
        vc().advance(500);
        QCOMPARE(order, QStringList({"a100", "a200", "b250", "a300", "a400", "a500", "b500"}));
        a->stop();
        vc().advance(1000);
        QCOMPARE(order.size(), 11); // only b: 750, 1000, 1250, 1500
        // After a->stop() only b is still counted as active.
        QCOMPARE(vc().activeTimers(), 1);
    }

    void pauseFiresDueTimersAndHandlersMayStopThemselves()
    {
        auto t = appClock().makeTimer();
        int fired = 0;
        t->onTimeout = [&] {
            // The timer fires at 200, 400 and 600 and stops itself on the third firing; the
            // remaining 400 ms of the pause fire nothing more.
            if (++fired == 3)
                t->stop();
        };
        t->start(200);
        appClock().pause(1000);
        QCOMPARE(fired, 3);
        QVERIFY(!t->isActive());
    }

    void timerDestroyedInItsHandlerIsSafe()
    {
        auto t = appClock().makeTimer();
        int fired = 0;
        t->setSingleShot(true);
        // The handler destroys its own timer; the clock must not touch it after the handler
        // returns, and the active count drops to 0.
        t->onTimeout = [&] { ++fired; t.reset(); };
        t->start(10);
        vc().advance(100);
        QCOMPARE(fired, 1);
        QVERIFY(!t);
        QCOMPARE(vc().activeTimers(), 0);
    }

    void realClockPauseLastsItsTime()
    {
        // With no virtual clock installed, appClock uses real time, so the pause really lasts
        // about 20 ms.
        setAppClock(nullptr);
        QElapsedTimer real;
        real.start();
        const qint64 before = appClock().nowMs();
        appClock().pause(20);
        QVERIFY(appClock().nowMs() - before >= 19);
        QVERIFY(real.elapsed() >= 19);
    }

    void pumpCanBeReplaced()
    {
        int turns = 0;
        // Each turn moves the clock 100 ms, one tick, so 40 turns reach 40 ticks.
        setPump([&] { ++turns; vc().advance(100); });
        const qint64 start = appClock().ticks();
        while (appClock().ticks() - start < 40)
            pumpEvents();
        setPump({});
        QCOMPARE(turns, 40);
    }

    // A virtual pause that turns the pump waits as the real one does: its
    // turns run the pump in force (where a test gives input), inside an
    // exchange; it lasts its whole time, or AbandonedPauseMs from its start
    // once abandoned in it; a turn that moves no time on still ends it.
    void pauseThatTurnsThePump_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("abandonAtMs"); // -1: never
        QTest::addColumn<int>("pumpStepMs");  // 0: the pump leaves the time alone
        QTest::addColumn<qint64>("endsAt");
        QTest::newRow("whole pause") << 1000 << -1 << 10 << qint64(1000);
        QTest::newRow("abandoned early: a command's pause is kept") << 1000 << 50 << 10 << qint64(AbandonedPauseMs);
        // The turn that abandons the pause at 600 still moves the time to 610, and the pause then
        // stops short of 1000.
        QTest::newRow("abandoned late") << 1000 << 600 << 10 << qint64(610);
        // With a step of 0, the pause still ends at 300.
        QTest::newRow("pump that moves no time") << 300 << -1 << 0 << qint64(300);
    }
    void pauseThatTurnsThePump()
    {
        QFETCH(int, pauseMs);
        QFETCH(int, abandonAtMs);
        QFETCH(int, pumpStepMs);
        QFETCH(qint64, endsAt);
        vc().setPauseTurnsPump(true);
        int turns = 0;
        bool inExchange = true;
        setPump([&] {
            ++turns;
            // This stays true only if every turn ran inside both an exchange and a pause.
            inExchange = inExchange && exchangeRunning() && pauseRunning();
            // The exchange is abandoned once; later turns skip this call.
            if (abandonAtMs >= 0 && vc().nowMs() >= abandonAtMs && !exchangeAbandoned())
                abandonExchange();
            vc().advance(pumpStepMs);
        });
        {
            const ExchangeScope exchange; // the command whose pause it is
            appClock().pause(pauseMs);
        }
        QVERIFY(turns > 0);
        QVERIFY(inExchange);
        QCOMPARE(vc().nowMs(), endsAt);
        // pausedMs counts the requested time even when the pause ended early.
        QCOMPARE(vc().pausedMs(), qint64(pauseMs));
        QVERIFY(!exchangeRunning());
        // The pump is the one in force again.
        const int before = turns;
        pumpEvents();
        QCOMPARE(turns, before + 1);
    }

    // By default a virtual pause only moves the time on: no turn of the pump.
    void plainPauseTurnsNothing()
    {
        int turns = 0;
        setPump([&] { ++turns; });
        appClock().pause(500);
        QCOMPARE(turns, 0);
        QCOMPARE(vc().nowMs(), qint64(500));
    }

private:
    std::unique_ptr<VirtualClock> clock_;
    // This is only valid between init and cleanup, while clock_ is set.
    VirtualClock &vc() { return *clock_; }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
