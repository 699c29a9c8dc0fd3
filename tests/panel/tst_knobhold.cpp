// Holding and clicking the keys of the virtual keyboard and of the
// screen-mirror panel over USB while the instrument is busy: the presses and
// releases are queued as the window system queues them, and every command's
// pause and every reply wait turns the event loop (as the real clock's do),
// so that a release can come in the middle of a key's line or of a screen
// frame. Letting go of a knob arrow stops its lines at once, and a hold keeps
// its pace while the mirror runs; a key held sends its line once, at its
// release; every click of a quick run of clicks sends its line.
#include "link/linkfixture.h"
#include "panel/frmv_key.h"
#include "panel/frmv_panel.h"
#include "panel/keytable.h"
#include "support/nativeinput.h"

#include <QDialog>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

struct HoldFixture : LinkFixture {
    std::function<void()> atTurn;

    HoldFixture()
    {
        useVisa();
        connect();
        setPump([this] {
            if (atTurn)
                atTurn();
            handlePendingEvents();
            serial->pumpOnce(clock);
        });
        clock.setPauseTurnsPump(true);
    }
    ~HoldFixture()
    {
        atTurn = {};
        setPump([this] { serial->pumpOnce(clock); });
    }

    // The event loop for ms of the clock: each turn handles the windows'
    // events, then the time moves on (the timers that fall due fire).
    void run(qint64 ms)
    {
        const qint64 end = clock.nowMs() + ms;
        while (clock.nowMs() < end) {
            if (atTurn)
                atTurn();
            handlePendingEvents();
            clock.advance(10);
        }
    }

    // The knob lines the instrument received, with when they came.
    QList<std::pair<qint64, QByteArray>> knobLines() const
    {
        QList<std::pair<qint64, QByteArray>> out;
        for (const auto &e : sim.log())
            if (e.line.startsWith(":KEY:"))
                out.append({e.atMs, e.line});
        return out;
    }
    qsizetype knobLinesAfter(qint64 t) const
    {
        qsizetype n = 0;
        for (const auto &l : knobLines())
            n += l.first > t ? 1 : 0;
        return n;
    }
    qsizetype linesOf(const QByteArray &line) const
    {
        qsizetype n = 0;
        for (const auto &e : sim.log())
            n += e.line == line ? 1 : 0;
        return n;
    }
    bool readingAFrame() const
    {
        const auto &log = sim.log();
        return exchangeRunning() && !log.isEmpty() && log.last().line == ":LCD:DATA?";
    }
};

} // namespace

class TestKnobHold : public QObject {
    Q_OBJECT
private slots:
    void aKeyHeldSendsItsLineOnce_data();
    void aKeyHeldSendsItsLineOnce();
    void aQuickRunOfClicksSendsEveryLine_data();
    void aQuickRunOfClicksSendsEveryLine();
    void letGoDuringAnExchange_data();
    void letGoDuringAnExchange();
    void aHoldKeepsItsPaceWhileTheMirrorRuns_data();
    void aHoldKeepsItsPaceWhileTheMirrorRuns();
};

// A key of the panel (a click key: RUN/STOP, F1, a Scale arrow) held while
// the mirror reads frame after frame, its release given while a frame is
// read: its line goes once, after the release, and the key is drawn released
// at once, however long it was held.
void TestKnobHold::aKeyHeldSendsItsLineOnce_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("heldMs");
    QTest::newRow("RUN/STOP, 0.15 s") << QStringLiteral("VK_Run") << QByteArray(":KEY:RUN") << 150;
    QTest::newRow("RUN/STOP, 1.6 s") << QStringLiteral("VK_Run") << QByteArray(":KEY:RUN") << 1600;
    QTest::newRow("F1, 3 s") << QStringLiteral("VK_F1") << QByteArray(":KEY:F1") << 3000;
    QTest::newRow("Scale arrow, 2 s") << QStringLiteral("VK_H_Inc") << QByteArray(":KEY:H_SCALE_INC") << 2000;
}

void TestKnobHold::aKeyHeldSendsItsLineOnce()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, line);
    QFETCH(int, heldMs);
    HoldFixture f;
    QVERIFY(app().link.LinkConnected);
    Qm4100Sim::Faults slowScreen;
    slowScreen.delayMs = 300;
    slowScreen.lateReplyTo = ":LCD:DATA?";
    f.sim.setFaults(slowScreen);
    frmV_Panel p;
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QPushButton *button = p.key(key);
    QVERIFY(button);
    f.run(500); // frames follow each other
    f.sim.clearLog();
    qint64 pressedAt = -1;
    qint64 releasedAt = -1;
    bool drawnUpAtOnce = false;
    bool looked = false;
    f.atTurn = [&] {
        if (pressedAt < 0 && f.readingAFrame()) {
            QVERIFY(nativeinput::queueMouseButton(button, true));
            pressedAt = f.clock.nowMs();
        } else if (pressedAt >= 0 && releasedAt < 0 && f.clock.nowMs() >= pressedAt + heldMs && f.readingAFrame()) {
            QVERIFY(button->isDown());
            QVERIFY(nativeinput::queueMouseButton(button, false));
            releasedAt = f.clock.nowMs();
        } else if (releasedAt >= 0 && !looked) {
            // The turn after the one that handled the release.
            looked = true;
            drawnUpAtOnce = !button->isDown();
        }
    };
    f.run(heldMs + 3000);
    f.atTurn = {};
    QVERIFY(releasedAt > 0);
    QCOMPARE(f.linesOf(line), qsizetype(1));
    for (const auto &e : f.sim.log())
        if (e.line == line)
            QVERIFY2(e.atMs >= releasedAt, qPrintable(QString::number(e.atMs - releasedAt)));
    QVERIFY(drawnUpAtOnce);
    QVERIFY(!button->isDown());
    QVERIFY(f.sim.count(":LCD:DATA?") > 2); // the mirror ran throughout
}

// Four clicks 60 ms apart (the window system makes the second and the fourth
// double clicks) on a key of the panel while a screen frame is being read,
// or on a key of the virtual keyboard while its own lines are being sent:
// four lines, each after the exchange it came in, none inside another.
void TestKnobHold::aQuickRunOfClicksSendsEveryLine_data()
{
    QTest::addColumn<bool>("panel");
    QTest::newRow("panel, during a frame") << true;
    QTest::newRow("keyboard, during its own lines") << false;
}

void TestKnobHold::aQuickRunOfClicksSendsEveryLine()
{
    QFETCH(bool, panel);
    HoldFixture f;
    QVERIFY(app().link.LinkConnected);
    constexpr int FrameDelayMs = 500;
    Qm4100Sim::Faults slowScreen;
    slowScreen.delayMs = FrameDelayMs;
    slowScreen.lateReplyTo = ":LCD:DATA?";
    f.sim.setFaults(slowScreen);
    std::unique_ptr<QDialog> window;
    QPushButton *key = nullptr;
    if (panel) {
        auto *p = new frmV_Panel;
        window.reset(p);
        key = p->key(QStringLiteral("VK_F1"));
    } else {
        auto *k = new frmV_Key;
        window.reset(k);
        key = k->key(QStringLiteral("VK_F1"));
    }
    QVERIFY(key);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    f.run(500);
    f.sim.clearLog();
    QWindow *win = nativeinput::windowOf(key);
    const QPoint centre = key->rect().center();
    const QPointF local = key->mapTo(key->window(), centre);
    const QPointF global = key->mapToGlobal(centre);
    const ulong stamp = nativeinput::pressTime();
    int clicks = 0;
    qint64 firstAt = -1;
    f.atTurn = [&] {
        if (clicks == 4)
            return;
        if (firstAt < 0) {
            // In a frame's read, or (keyboard) as soon as anything runs.
            if (panel ? !f.readingAFrame() : false)
                return;
            firstAt = f.clock.nowMs();
        }
        if (f.clock.nowMs() < firstAt + 60 * clicks)
            return;
        const ulong at = stamp + ulong(60 * clicks);
        QWindowSystemInterface::handleMouseEvent<nativeinput::Queued>(win, at, local, global, Qt::LeftButton,
                                                                      Qt::LeftButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<nativeinput::Queued>(win, at + 20, local, global, Qt::NoButton,
                                                                      Qt::LeftButton, QEvent::MouseButtonRelease);
        ++clicks;
    };
    f.run(3000);
    f.atTurn = {};
    QCOMPARE(clicks, 4);
    QCOMPARE(f.linesOf(":KEY:F1"), qsizetype(4));
    // None inside a frame: each key line after the screen's reply.
    const auto &log = f.sim.log();
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (log[i].line != ":KEY:F1")
            continue;
        for (qsizetype j = i - 1; j >= 0; --j) {
            if (log[j].line == ":LCD:DATA?") {
                QVERIFY2(log[i].atMs >= log[j].atMs + FrameDelayMs,
                         qPrintable(QStringLiteral("a key line %1 ms into a frame").arg(log[i].atMs - log[j].atMs)));
                break;
            }
        }
    }
    QVERIFY(!key->isDown());
}

// A knob arrow let go while a line of its own, or a screen frame, is on its
// way: no line follows the release, however long the arrow was held and
// however long the exchange runs after it.
void TestKnobHold::letGoDuringAnExchange_data()
{
    QTest::addColumn<bool>("panel");
    QTest::addColumn<int>("heldMs");
    QTest::addColumn<int>("frameDelayMs"); // how late the screen's reply comes
    QTest::newRow("keyboard, held 2 s, let go during a knob line") << false << 2000 << 0;
    QTest::newRow("panel, held 2 s, let go during a knob line") << true << 2000 << 0;
    QTest::newRow("panel, held 0.5 s, let go during a slow frame") << true << 500 << 1500;
    QTest::newRow("panel, held 2 s, let go during a frame") << true << 2000 << 300;
}

void TestKnobHold::letGoDuringAnExchange()
{
    QFETCH(bool, panel);
    QFETCH(int, heldMs);
    QFETCH(int, frameDelayMs);
    HoldFixture f;
    QVERIFY(app().link.LinkConnected);
    Qm4100Sim::Faults slowScreen;
    slowScreen.delayMs = frameDelayMs;
    slowScreen.lateReplyTo = ":LCD:DATA?";
    f.sim.setFaults(slowScreen);
    std::unique_ptr<QDialog> window;
    KnobRepeater *knob = nullptr;
    QPushButton *arrow = nullptr;
    if (panel) {
        auto *p = new frmV_Panel;
        window.reset(p);
        knob = &p->knob();
        arrow = p->key(QStringLiteral("VK_Trig_Lvl_Inc"));
    } else {
        auto *k = new frmV_Key;
        window.reset(k);
        knob = &k->knob();
        arrow = k->key(QStringLiteral("VK_Trig_Lvl_Inc"));
    }
    QVERIFY(arrow);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    f.sim.clearLog();
    QVERIFY(nativeinput::queueMouseButton(arrow, true));
    const qint64 pressedAt = f.clock.nowMs();
    qint64 releasedAt = -1;
    f.atTurn = [&] {
        const bool during = frameDelayMs > 0 ? f.readingAFrame()
                                             : exchangeRunning() && !f.knobLines().isEmpty()
                                                   && f.sim.log().last().line.startsWith(":KEY:");
        if (releasedAt < 0 && f.clock.nowMs() >= pressedAt + heldMs && during) {
            QVERIFY(nativeinput::queueMouseButton(arrow, false));
            releasedAt = f.clock.nowMs();
        }
    };
    f.run(heldMs + 6000);
    f.atTurn = {};
    QVERIFY(releasedAt > 0);
    QVERIFY(!f.knobLines().isEmpty());
    QCOMPARE(f.knobLines().first().second, QByteArray(":KEY:TRIG_LVL_INC 0"));
    QCOMPARE(f.knobLinesAfter(releasedAt), 0);
    QVERIFY(!knob->running());
    QVERIFY(!arrow->isDown());
    if (panel)
        QVERIFY(f.sim.count(":LCD:DATA?") > 1); // the mirror ran throughout
}

// A knob arrow held while the mirror reads frame after frame: its lines go
// between two frames at the knob's own rate, with the step growing, and end
// at the release.
void TestKnobHold::aHoldKeepsItsPaceWhileTheMirrorRuns_data()
{
    QTest::addColumn<int>("frameDelayMs"); // how late the screen's reply comes
    for (int ms : {0, 300, 500})
        QTest::addRow("screen %d ms late", ms) << ms;
}

void TestKnobHold::aHoldKeepsItsPaceWhileTheMirrorRuns()
{
    QFETCH(int, frameDelayMs);
    HoldFixture f;
    QVERIFY(app().link.LinkConnected);
    Qm4100Sim::Faults screen;
    screen.delayMs = frameDelayMs;
    screen.lateReplyTo = ":LCD:DATA?";
    f.sim.setFaults(screen);
    frmV_Panel p;
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QPushButton *arrow = p.key(QStringLiteral("VK_H_Pos_Inc"));
    QVERIFY(arrow);
    f.run(500); // frames follow each other
    f.sim.clearLog();
    QVERIFY(nativeinput::queueMouseButton(arrow, true));
    f.run(4000);
    QVERIFY(nativeinput::queueMouseButton(arrow, false));
    const qint64 releasedAt = f.clock.nowMs();
    f.run(2000);
    const auto lines = f.knobLines();
    QByteArrayList sent;
    for (const auto &l : lines)
        sent << l.second;
    // A line every repeat interval after the previous line's pause, the
    // interval stretched at most by the exchange running when it ends.
    QVERIFY2(lines.size() >= 9, sent.join(", ").constData());
    QVERIFY2(sent.contains(":KEY:H_POS_DEC 2"), sent.join(", ").constData());
    QVERIFY(f.sim.count(":LCD:DATA?") > 3);
    QCOMPARE(f.knobLinesAfter(releasedAt), 0);
    QVERIFY(!p.knob().running());
    // Stopping the mirror then never sets the knob going again.
    p.mirror().halt();
    f.run(2000);
    QCOMPARE(f.knobLinesAfter(releasedAt), 0);
}

QTEST_MAIN(TestKnobHold)
#include "tst_knobhold.moc"
