// Modal windows and the link's waits they hold. A window holds the waits
// living when it opened, and only those, from its opening to its close: the
// window system's minimise and restore change nothing; a wait begun inside
// the window is none of its own. Each wait counts its own held time
// (waitClockMs()), summed over every spell, the waits around it included, and
// the clock between waits goes on from where the last one left it.
#include "platform/clock.h"
#include "platform/modalwindows.h"
#include "platform/pump.h"

#include "support/heldwindow.h"

#include <QDialog>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// A modal window shown (not run: the test goes on while it is open).
std::unique_ptr<QDialog> openWindow()
{
    auto d = std::make_unique<QDialog>();
    d->setWindowModality(Qt::ApplicationModal);
    d->resize(200, 100);
    d->show();
    handlePendingEvents();
    return d;
}

} // namespace

class TestModalWindows : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        clock_ = std::make_unique<VirtualClock>();
        setAppClock(clock_.get());
    }
    void cleanup()
    {
        setAppClock(nullptr);
        clock_.reset();
    }

    // A window opened before the wait began, minimised and restored by the
    // window system (before or during the wait), or closed and left closed:
    // the wait is never held, its clock runs throughout.
    void aWindowOpenedOutsideAWaitNeverHoldsIt_data()
    {
        QTest::addColumn<int>("minimiseAt"); // ms into the wait (negative: before it began), or none
        QTest::addColumn<int>("restoreAt");
        QTest::addColumn<int>("closeAt");
        QTest::newRow("minimised and restored during the wait") << 2000 << 4000 << -1;
        QTest::newRow("minimised before the wait, restored during it") << -500 << 3000 << -1;
        QTest::newRow("minimised during the wait, left so") << 1000 << -1 << -1;
        QTest::newRow("minimised and restored twice") << 1000 << 1500 << -1;
        QTest::newRow("restored, then closed during the wait") << 1000 << 2000 << 5000;
    }
    void aWindowOpenedOutsideAWaitNeverHoldsIt()
    {
        QFETCH(int, minimiseAt);
        QFETCH(int, restoreAt);
        QFETCH(int, closeAt);
        const auto window = openWindow();
        QVERIFY(modalWindowOpen());
        clock_->advance(300);
        if (minimiseAt < 0)
            QVERIFY(heldwindow::minimise(window.get()));
        clock_->advance(500);
        const LinkWaitScope wait;
        const qint64 start = waitClockMs();
        const qint64 realStart = clock_->nowMs();
        for (int at = 0; at <= 8000; at += 100) {
            if (at == minimiseAt)
                QVERIFY(heldwindow::minimise(window.get()));
            if (at == restoreAt)
                QVERIFY(heldwindow::restore(window.get()));
            if (at == restoreAt + 1000 && minimiseAt == 1000 && restoreAt == 1500) {
                QVERIFY(heldwindow::minimise(window.get()));
                QVERIFY(heldwindow::restore(window.get()));
            }
            if (at == closeAt)
                window->close();
            QVERIFY2(!waitHeld(), qPrintable(QStringLiteral("held at %1 ms").arg(at)));
            QCOMPARE(waitClockMs() - start, clock_->nowMs() - realStart);
            clock_->advance(100);
        }
        // Open all along, minimised or not (until it was closed).
        QCOMPARE(modalWindowOpen(), closeAt < 0);
    }

    // A window opened inside the wait holds it from its opening to its close,
    // minimised or not; its close (or destruction), not a minimise, ends the
    // spell, and the wait's clock goes on from where it stopped.
    void aWindowOpenedInsideAWaitHoldsItUntilItCloses_data()
    {
        QTest::addColumn<int>("minimiseAt"); // ms after it opened
        QTest::addColumn<int>("restoreAt");  // -1: never
        QTest::addColumn<QString>("end");    // "close", "destroy"
        QTest::newRow("minimised, restored, closed") << 2000 << 4000 << QStringLiteral("close");
        QTest::newRow("minimised, closed while minimised") << 1000 << -1 << QStringLiteral("close");
        QTest::newRow("minimised, destroyed while minimised") << 1000 << -1 << QStringLiteral("destroy");
        QTest::newRow("minimised and restored at once, destroyed") << 3000 << 3000 << QStringLiteral("destroy");
    }
    void aWindowOpenedInsideAWaitHoldsItUntilItCloses()
    {
        QFETCH(int, minimiseAt);
        QFETCH(int, restoreAt);
        QFETCH(QString, end);
        constexpr int OpenAt = 1000;
        constexpr int HoldMs = 30000;
        const LinkWaitScope wait;
        const qint64 start = waitClockMs();
        clock_->advance(OpenAt);
        auto window = openWindow();
        QVERIFY(waitHeld());
        for (int at = 0; at < HoldMs; at += 100) {
            if (at == minimiseAt)
                QVERIFY(heldwindow::minimise(window.get()));
            if (at == restoreAt)
                QVERIFY(heldwindow::restore(window.get()));
            QVERIFY2(waitHeld(), qPrintable(QStringLiteral("let go at %1 ms").arg(at)));
            QCOMPARE(waitClockMs() - start, qint64(OpenAt));
            clock_->advance(100);
        }
        if (end == QLatin1String("close"))
            window->close();
        else
            window.reset();
        QVERIFY(!waitHeld());
        QVERIFY(!modalWindowOpen());
        clock_->advance(2500);
        QCOMPARE(waitClockMs() - start, qint64(OpenAt + 2500));
    }

    // Waits begun inside an open window (the panel's mirror reads, an
    // editor's Apply) are none of its own: their clock runs while the window
    // stays open, minimised or not, even where the window holds a wait outside
    // them; one read's waits one after another inside it measure one time.
    // The wait outside stays held, and goes on from where it stopped once the
    // window closes.
    void aWaitBegunInsideAWindowIsNotHeldByIt_data()
    {
        QTest::addColumn<bool>("outerWait"); // the window opened inside a wait
        QTest::addColumn<bool>("minimised"); // minimised and restored meanwhile
        QTest::newRow("opened outside any wait") << false << false;
        QTest::newRow("opened outside any wait, minimised and restored") << false << true;
        QTest::newRow("opened inside another wait") << true << false;
        QTest::newRow("opened inside another wait, minimised and restored") << true << true;
    }
    void aWaitBegunInsideAWindowIsNotHeldByIt()
    {
        QFETCH(bool, outerWait);
        QFETCH(bool, minimised);
        std::optional<LinkWaitScope> outer;
        if (outerWait)
            outer.emplace();
        const qint64 outerStart = waitClockMs();
        clock_->advance(700);
        HeldWindow window;
        int waits = 0;
        bool stayedHeld = true;
        window.atTurn = [&] {
            stayedHeld = stayedHeld && (!outerWait || waitHeld());
            if (window.sinceOpened() < 2000 || waits > 0)
                return;
            ++waits;
            if (minimised && !heldwindow::minimise(window.dialog.get()))
                QFAIL("not minimised");
            // One read inside the window: a deadline taken before its first
            // wait, then two waits one after another, 3 s and 4 s long.
            const qint64 readStart = waitClockMs();
            const qint64 deadline = readStart + 10000;
            for (const int ms : {3000, 4000}) {
                const LinkWaitScope inner;
                const qint64 innerStart = waitClockMs();
                for (int t = 0; t < ms; t += 100) {
                    if (waitHeld())
                        QFAIL("a wait inside the window is held by it");
                    clock_->advance(100);
                }
                QCOMPARE(waitClockMs() - innerStart, qint64(ms));
                if (minimised && ms == 3000 && !heldwindow::restore(window.dialog.get()))
                    QFAIL("not restored");
            }
            QCOMPARE(waitClockMs() - readStart, qint64(7000));
            QCOMPARE(deadline - waitClockMs(), qint64(3000));
            clock_->advance(1000);
            window.dialog->close();
        };
        window.run();
        QCOMPARE(waits, 1);
        QVERIFY(stayedHeld);
        QVERIFY(!waitHeld());
        clock_->advance(500);
        if (outerWait) {
            // Held from the window's opening to its close.
            QCOMPARE(waitClockMs() - outerStart, qint64(700 + 500));
        } else {
            // Between waits the clock runs on.
            QCOMPARE(waitClockMs() - outerStart, clock_->nowMs() - (window.openedAt - 700));
        }
    }

    // The time held is summed over every spell: two dialogs one after another
    // in one wait, one in each of two waits one after another (the second
    // wait's clock goes on from where the first left it), two open at once
    // (counted once), a dialog in a wait and one in a wait inside it. The
    // dialogs: a window and the seams' stand-in.
    void heldTimeIsSummedOverEverySpell_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("realWindows");
        for (const bool real : {true, false})
            for (const char *shape : {"two in one wait", "one in each of two waits", "two open at once",
                                      "one in a wait and one in a wait inside it"})
                QTest::addRow("%s, %s", shape, real ? "windows" : "stand-ins")
                    << QString::fromLatin1(shape) << real;
    }
    void heldTimeIsSummedOverEverySpell()
    {
        QFETCH(QString, shape);
        QFETCH(bool, realWindows);
        struct Spell {
            std::unique_ptr<QDialog> window;
            std::optional<ModalWindowScope> scope;
        };
        const auto open = [realWindows](Spell &s) {
            if (realWindows)
                s.window = openWindow();
            else
                s.scope.emplace();
        };
        const auto close = [](Spell &s) {
            s.window.reset();
            s.scope.reset();
        };
        const qint64 before = waitClockMs();
        const qint64 realBefore = clock_->nowMs();
        qint64 last = 0; // the last wait's own time, as its clock tells it
        Spell a;
        Spell b;
        if (shape == QLatin1String("two in one wait")) {
            const LinkWaitScope wait;
            const qint64 start = waitClockMs();
            clock_->advance(1000);
            open(a);
            clock_->advance(30000);
            close(a);
            clock_->advance(1000);
            open(b);
            clock_->advance(6000);
            close(b);
            clock_->advance(1000);
            last = waitClockMs() - start;
            QCOMPARE(last, qint64(3000));
        } else if (shape == QLatin1String("one in each of two waits")) {
            {
                const LinkWaitScope first; // a command's pause
                clock_->advance(50);
                open(a);
                clock_->advance(30000);
                close(a);
                clock_->advance(50);
            }
            const LinkWaitScope second; // the reply's wait
            const qint64 start = waitClockMs();
            clock_->advance(1000);
            open(b);
            clock_->advance(6000);
            close(b);
            clock_->advance(2000);
            last = waitClockMs() - start;
            QCOMPARE(last, qint64(3000));
        } else if (shape == QLatin1String("two open at once")) {
            const LinkWaitScope wait;
            const qint64 start = waitClockMs();
            clock_->advance(1000);
            open(a);
            clock_->advance(5000);
            open(b); // from the first one's loop
            clock_->advance(5000);
            close(b);
            clock_->advance(5000);
            close(a);
            clock_->advance(1000);
            last = waitClockMs() - start;
            QCOMPARE(last, qint64(2000));
        } else {
            const LinkWaitScope outer;
            const qint64 start = waitClockMs();
            clock_->advance(1000);
            open(a);
            clock_->advance(20000);
            close(a);
            {
                const LinkWaitScope inner;
                const qint64 innerStart = waitClockMs();
                clock_->advance(1000);
                open(b);
                clock_->advance(8000);
                close(b);
                clock_->advance(1000);
                QCOMPARE(waitClockMs() - innerStart, qint64(2000));
            }
            clock_->advance(1000);
            last = waitClockMs() - start;
            QCOMPARE(last, qint64(4000));
        }
        QVERIFY(!modalWindowOpen());
        // After the waits the clock runs on from where the last one left it:
        // the held time is what none of the waits waited.
        clock_->advance(700);
        QCOMPARE(clock_->nowMs() - realBefore - (waitClockMs() - before),
                 shape == QLatin1String("one in each of two waits") ? qint64(36000)
                 : shape == QLatin1String("two in one wait")        ? qint64(36000)
                 : shape == QLatin1String("two open at once")       ? qint64(15000)
                                                                    : qint64(28000));
    }

    // The notice of modal windows (what pauses a continuous refresh) hears a
    // window open and close once each: its minimise and restore are neither.
    void theNoticeHearsOpeningAndClosingOnly()
    {
        QList<bool> heard;
        setModalWindowNotice([&heard](bool open) { heard << open; });
        const auto cleanup = qScopeGuard([] { setModalWindowNotice({}); });
        auto window = openWindow();
        QCOMPARE(heard, QList<bool>{true});
        QVERIFY(heldwindow::minimise(window.get()));
        QVERIFY(modalWindowOpen());
        QVERIFY(heldwindow::restore(window.get()));
        QVERIFY(heldwindow::minimise(window.get()));
        QCOMPARE(heard, QList<bool>{true});
        window->close(); // closed while minimised
        QCOMPARE(heard, (QList<bool>{true, false}));
        QVERIFY(!modalWindowOpen());
    }

    // A window opened, closed by the program and opened again is a new
    // opening: opened again inside a wait, it holds that wait; the same
    // window's restore after a minimise is no opening.
    void aWindowShownAgainOpensAgain()
    {
        const auto window = openWindow();
        window->hide();
        handlePendingEvents();
        QVERIFY(!modalWindowOpen());
        const LinkWaitScope wait;
        const qint64 start = waitClockMs();
        clock_->advance(1000);
        window->show();
        handlePendingEvents();
        QVERIFY(waitHeld());
        clock_->advance(4000);
        QVERIFY(heldwindow::minimise(window.get()));
        QVERIFY(heldwindow::restore(window.get()));
        window->hide();
        clock_->advance(1000);
        QCOMPARE(waitClockMs() - start, qint64(2000));
    }

private:
    std::unique_ptr<VirtualClock> clock_;
};

QTEST_MAIN(TestModalWindows)
#include "tst_modalwindows.moc"
