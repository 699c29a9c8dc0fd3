// The event pump: a wait turn ends as soon as an event comes (a timer, bytes
// on a descriptor such as a serial port's, a posted event) and handles it;
// under a replacement pump both calls run it once; inside an exchange every
// click, key and release reaches its control as it comes, nothing held back
// for later. (That a wait sleeps instead of spinning is measured by
// bench_waits.)
#include "platform/clock.h"
#include "platform/pump.h"
#include "support/nativeinput.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

class TestPump : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { setPump({}); }

    // The instrument's pause on the real clock, measured on an injected time
    // that each turn of the (replaced) pump moves on by 7 ms: the event loop
    // turns throughout (a posted call runs inside, a click on a button
    // reaches it there), and the pause lasts its full time; once abandoned it
    // keeps at most its first 200 ms.
    void aPauseTurnsTheEventLoopAndKeepsItsLength_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("abandonAt"); // ms into the pause; -1: never
        QTest::addColumn<int>("endsAt");
        QTest::newRow("a serial command's") << 100 << -1 << 100;
        QTest::newRow("a VISA command's") << 200 << -1 << 200;
        QTest::newRow("the upload's longest") << 1000 << -1 << 1000;
        QTest::newRow("a command's, abandoned: kept whole") << 100 << 30 << 100;
        QTest::newRow("a VISA command's, abandoned: kept whole") << 200 << 150 << 200;
        QTest::newRow("a long one abandoned early: its first 200 ms") << 1000 << 50 << 200;
        QTest::newRow("a long one abandoned late: at once") << 4000 << 700 << 700;
    }
    void aPauseTurnsTheEventLoopAndKeepsItsLength()
    {
        QFETCH(int, ms);
        QFETCH(int, abandonAt);
        QFETCH(int, endsAt);
        constexpr qint64 StepNs = 7'000'000;
        qint64 fakeNs = 1'000'000'000;
        RealClock clock([&] { return fakeNs; });

        QWidget window;
        auto *button = new QPushButton(QStringLiteral("Upload"), &window);
        int clicks = 0;
        int clicksInPause = 0;
        bool inPause = false;
        connect(button, &QPushButton::clicked, this, [&] {
            ++clicks;
            clicksInPause += inPause && exchangeRunning() ? 1 : 0;
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        int turns = 0;
        int turnsOutsideAnExchange = 0;
        bool ranInPause = false;
        const qint64 startNs = fakeNs;
        setPump([&] {
            ++turns;
            if (!exchangeRunning())
                ++turnsOutsideAnExchange;
            if (turns == 1)
                QVERIFY(nativeinput::queueClick(button));
            handlePendingEvents();
            fakeNs += StepNs;
            if (abandonAt >= 0 && fakeNs - startNs >= qint64(abandonAt) * 1'000'000)
                abandonExchange();
        });
        QMetaObject::invokeMethod(this, [&] { ranInPause = inPause; }, Qt::QueuedConnection);
        inPause = true;
        clock.pause(ms);
        inPause = false;
        const qint64 lastedMs = (fakeNs - startNs) / 1'000'000;
        QVERIFY2(lastedMs >= endsAt && lastedMs < endsAt + 7, qPrintable(QString::number(lastedMs)));
        QVERIFY(turns >= endsAt / 7);
        QCOMPARE(turnsOutsideAnExchange, 0);
        QVERIFY2(ranInPause, "the posted call waited for the end of the pause");
        QCOMPARE(clicksInPause, 1); // the click reached the button in the pause
        QVERIFY(!exchangeRunning());
        setPump({});
        pumpEvents();
        QCOMPARE(clicks, 1); // and nothing of it came again after
    }

    void replacementRunsOncePerCall()
    {
        int turns = 0;
        setPump([&] { ++turns; });
        pumpEvents();
        QCOMPARE(turns, 1);
        waitEvents(60000);
        QCOMPARE(turns, 2);
        waitEvents(0);
        QCOMPARE(turns, 3);
    }

    // Each source below wakes a wait whose deadline lies a minute away; a
    // wait that did not wake would stop the test at its deadline.
    void aTimerEndsTheWait()
    {
        bool fired = false;
        QTimer::singleShot(0, this, [&] { fired = true; });
        QElapsedTimer t;
        t.start();
        while (!fired && t.elapsed() < 60000)
            waitEvents(60000);
        QVERIFY(fired);
        QVERIFY(t.elapsed() < 30000);
    }

    void bytesOnADescriptorEndTheWait()
    {
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
        QByteArray got;
        connect(&notifier, &QSocketNotifier::activated, this, [&] {
            char c;
            if (::read(fds[0], &c, 1) == 1)
                got += c;
        });
        QCOMPARE(::write(fds[1], "k", 1), ssize_t(1));
        QElapsedTimer t;
        t.start();
        while (got.isEmpty() && t.elapsed() < 60000)
            waitEvents(60000);
        ::close(fds[0]);
        ::close(fds[1]);
        QCOMPARE(got, QByteArray("k"));
        QVERIFY(t.elapsed() < 30000);
    }

    void aPostedEventIsHandled()
    {
        bool ran = false;
        QMetaObject::invokeMethod(this, [&] { ran = true; }, Qt::QueuedConnection);
        waitEvents(60000);
        QVERIFY(ran);
        // The flush handles what is pending and returns.
        ran = false;
        QMetaObject::invokeMethod(this, [&] { ran = true; }, Qt::QueuedConnection);
        pumpEvents();
        QVERIFY(ran);
    }

    // While an exchange runs (scopes nest) every input reaches its control as
    // the window system gives it: typing, a click, each click of a quick
    // double click, a press and its release however far apart, a key and its
    // repeats, a menu's or a message box's answer; nothing of it comes again
    // when the exchange ends.
    void inputReachesItsControlDuringAnExchange()
    {
        VirtualClock clock;
        setAppClock(&clock);
        QWidget window;
        auto *edit = new QLineEdit(&window);
        auto *button = new QPushButton(QStringLiteral("Go"), &window);
        button->move(0, 40);
        window.resize(200, 100);
        QSignalSpy clicked(button, &QPushButton::clicked);
        QSignalSpy pressed(button, &QPushButton::pressed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QDialog message;
        message.setWindowModality(Qt::ApplicationModal);
        auto *ok = new QPushButton(QStringLiteral("OK"), &message);
        QSignalSpy answered(ok, &QPushButton::clicked);
        {
            const ExchangeScope exchange;
            const ExchangeScope inner; // a query's wait inside a transfer
            QVERIFY(nativeinput::queueKeyClick(edit, Qt::Key_A, QStringLiteral("a")));
            QVERIFY(nativeinput::queueClick(button));
            handlePendingEvents();
            QCOMPARE(edit->text(), QStringLiteral("a"));
            QCOMPARE(clicked.size(), 1);
            QVERIFY(nativeinput::queueDoubleClick(button));
            handlePendingEvents();
            QCOMPARE(clicked.size(), 3);
            // Held 2 s, let go, all within the exchange.
            QVERIFY(nativeinput::queueMouseButton(button, true));
            handlePendingEvents();
            QVERIFY(button->isDown());
            clock.advance(2000);
            QVERIFY(nativeinput::queueMouseButton(button, false));
            handlePendingEvents();
            QVERIFY(!button->isDown());
            QCOMPARE(clicked.size(), 4);
            QCOMPARE(pressed.size(), 4);
            // A message the exchange shows takes its answer.
            message.show();
            QVERIFY(QTest::qWaitForWindowExposed(&message));
            QVERIFY(nativeinput::queueClick(ok));
            handlePendingEvents();
            QCOMPARE(answered.size(), 1);
            message.hide();
        }
        handlePendingEvents();
        handlePendingEvents();
        QCOMPARE(edit->text(), QStringLiteral("a"));
        QCOMPARE(clicked.size(), 4);
        QCOMPARE(answered.size(), 1);
        setAppClock(nullptr);
    }

    // Only the one who began an exchange stops it with abandonExchangeOf():
    // an exchange begun by somebody else (or nobody) runs on; the outermost
    // scope's owner is the exchange's; abandonExchange() stops any.
    void onlyItsOwnerStopsAnExchange()
    {
        int a = 0;
        int b = 0;
        QVERIFY(!abandonExchangeOf(&a)); // nothing runs
        {
            const ExchangeScope exchange(&a);
            {
                const ExchangeScope inner(&b);
                QCOMPARE(exchangeOwner(), static_cast<const void *>(&a));
                QVERIFY(!abandonExchangeOf(&b));
                QVERIFY(!abandonExchangeOf(nullptr));
                QVERIFY(!exchangeAbandoned());
            }
            QVERIFY(abandonExchangeOf(&a));
            QVERIFY(exchangeAbandoned());
        }
        QVERIFY(lastExchangeAbandoned());
        QCOMPARE(exchangeOwner(), static_cast<const void *>(nullptr));
        {
            const ExchangeScope nobodys;
            QVERIFY(!abandonExchangeOf(&a));
            abandonExchange();
            QVERIFY(exchangeAbandoned());
        }
        QVERIFY(lastExchangeAbandoned());
    }
};

QTEST_MAIN(TestPump)
#include "tst_pump.moc"
