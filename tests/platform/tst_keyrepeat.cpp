// A key held down acts once: a control that acts on a key's press asks
// whether the press repeats a key held down. The window system gives a held
// key as a release and a press, marked as a repeat or (on a busy machine) not;
// synthetic key events (on-screen keyboards, automation tools) carry no time
// stamp. Presses are queued as the window system queues them.
#include "platform/clock.h"
#include "platform/keyrepeat.h"
#include "support/nativeinput.h"

#include <QKeyEvent>
#include <QWidget>
#include <QtTest>

namespace {

// Notes, for every press of F5 that reaches it, whether it repeats.
class KeyTarget final : public QWidget {
public:
    QList<bool> repeats;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_F5)
            repeats << keyRepeats(e);
    }
};

} // namespace

class TestKeyRepeat : public QObject {
    Q_OBJECT
private slots:
    // A first press, then its release, then after gapMs (of the program's
    // clock; the time stamps, when there are any, as far apart) a second
    // press, marked or not: the second is a repeat only when the window
    // system marked it or it came within a few milliseconds of the release.
    void aSecondPressAfterARelease_data()
    {
        QTest::addColumn<bool>("stamped");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("repeats");
        QTest::newRow("stamped, marked") << true << 0 << true << true;
        QTest::newRow("stamped, unmarked, the release's stamp") << true << 0 << false << true;
        QTest::newRow("stamped, unmarked, 3 ms after") << true << 3 << false << true;
        QTest::newRow("stamped, 400 ms after") << true << 400 << false << false;
        QTest::newRow("stamped, 60 ms after") << true << 60 << false << false;
        QTest::newRow("unstamped, marked") << false << 0 << true << true;
        QTest::newRow("unstamped, unmarked, at once") << false << 0 << false << true;
        QTest::newRow("unstamped, 400 ms after") << false << 400 << false << false;
        QTest::newRow("unstamped, 60 ms after") << false << 60 << false << false;
    }
    void aSecondPressAfterARelease()
    {
        QFETCH(bool, stamped);
        QFETCH(int, gapMs);
        QFETCH(bool, marked);
        QFETCH(bool, repeats);
        VirtualClock clock;
        setAppClock(&clock);
        KeyTarget target;
        target.setFocusPolicy(Qt::StrongFocus);
        target.resize(100, 60);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        target.setFocus(Qt::OtherFocusReason);
        // Each round lies far from the one before: an earlier round's release
        // is no release of this one.
        for (int round = 0; round < 2; ++round) {
            target.repeats.clear();
            clock.advance(1000);
            static ulong stamp = 5000000;
            stamp += 100000;
            const auto at = [stamped](ulong t) { return stamped ? t : 0UL; };
            QVERIFY(nativeinput::queueKeyEventStamped(&target, QEvent::KeyPress, Qt::Key_F5, at(stamp)));
            QCoreApplication::processEvents();
            clock.advance(150);
            QVERIFY(nativeinput::queueKeyEventStamped(&target, QEvent::KeyRelease, Qt::Key_F5, at(stamp + 150),
                                                      marked));
            QCoreApplication::processEvents();
            clock.advance(gapMs);
            QVERIFY(nativeinput::queueKeyEventStamped(&target, QEvent::KeyPress, Qt::Key_F5,
                                                      at(stamp + 150 + ulong(gapMs)), marked));
            QCoreApplication::processEvents();
            QCOMPARE(target.repeats, (QList<bool>{false, repeats}));
            QVERIFY(nativeinput::queueKeyEventStamped(&target, QEvent::KeyRelease, Qt::Key_F5, at(stamp + 900)));
            QCoreApplication::processEvents();
        }
        setAppClock(nullptr);
    }

    // Another key's release makes no repeat of F5.
    void anotherKeysReleaseIsNoRepeat()
    {
        VirtualClock clock;
        setAppClock(&clock);
        KeyTarget target;
        target.setFocusPolicy(Qt::StrongFocus);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        target.setFocus(Qt::OtherFocusReason);
        clock.advance(1000);
        QVERIFY(nativeinput::queueKeyEventStamped(&target, QEvent::KeyPress, Qt::Key_F4, 0));
        QVERIFY(nativeinput::queueKeyEventStamped(&target, QEvent::KeyRelease, Qt::Key_F4, 0));
        QVERIFY(nativeinput::queueKeyEventStamped(&target, QEvent::KeyPress, Qt::Key_F5, 0));
        QCoreApplication::processEvents();
        QCOMPARE(target.repeats, QList<bool>{false});
        setAppClock(nullptr);
    }
};

QTEST_MAIN(TestKeyRepeat)
#include "tst_keyrepeat.moc"
