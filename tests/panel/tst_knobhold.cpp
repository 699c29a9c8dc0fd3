// Holding a knob arrow while the instrument is busy, through the keyboard and
// the screen-mirror panel over USB: the press and release are queued as the
// window system queues them, and every command's pause and every reply wait
// turns the event loop (as the real clock's do), so that a release can come
// in the middle of a knob line or of a screen frame. Letting go stops the
// lines at once, and a hold keeps its pace while the mirror runs.
#include "link/linkfixture.h"
#include "panel/frmv_key.h"
#include "panel/frmv_panel.h"
#include "panel/keytable.h"
#include "support/nativeinput.h"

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
    void letGoDuringAnExchange_data();
    void letGoDuringAnExchange();
    void aHoldKeepsItsPaceWhileTheMirrorRuns_data();
    void aHoldKeepsItsPaceWhileTheMirrorRuns();
};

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
