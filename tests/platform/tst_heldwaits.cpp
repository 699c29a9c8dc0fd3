// A read of the VISA serial resource (a pseudo-terminal) and of the USB-TMC
// road (the program's own session and its thread, over the socket stand-in)
// while a dialog opened during the wait stays open: the time the wait is held
// beneath the dialog's loop is no waiting. A reply that came meanwhile is
// taken; a silent instrument is told one time-out after the wait could go on.
//
// On every link (the serial-port control, the VISA serial resource, USB-TMC),
// a query to the simulator: a window holds the read only because it opened
// inside it. Opened before the read (as the virtual panel is open while its
// mirror reads), minimised and restored by the window system during it, it
// holds nothing: a silent instrument is told at the time-out. Opened inside
// the read, it holds the read while minimised too. A read run inside a window
// that holds another wait is not held by it. Held time is summed over every
// spell: two dialogs in the reply's wait, or one in the command's pause and
// one in the reply's wait, leave the read a reply that comes soon after.
#include "app/appstate.h"
#include "link/cmdfunc.h"
#include "link/commport.h"
#include "link/connectfunc.h"
#include "link/link.h"
#include "link/visafunc.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/serialport/serialdevices.h"
#include "platform/visa/visa.h"
#include "sim/qm4100sim.h"
#include "sim/simserial.h"
#include "support/scriptedui.h"
#include "texts/loadlanguage.h"

#include "support/heldwindow.h"
#include "support/pty.h"
#include "support/usbtmcsimlink.h"

#include <QtTest>

#include <deque>
#include <memory>
#include <optional>

namespace {

QByteArray bytes(const ViByte *b, ViUInt32 n)
{
    return QByteArray(reinterpret_cast<const char *>(b), qsizetype(n));
}

// A message box opened (as a handler would open one) at the first turn of a
// wait at or after openAtMs, held holdMs: once.
struct HeldDialog {
    ScriptedUi &fake;
    qint64 openAtMs;
    bool opened = false;
    qint64 closedAt = -1;
    void turn()
    {
        if (opened || appClock().nowMs() < openAtMs)
            return;
        opened = true;
        ui().message(MsgIcon::Information, QStringLiteral("About"), QStringLiteral("held"));
        closedAt = appClock().nowMs();
    }
};

enum class LinkKind { SerialControl, VisaSerial, Usb };

const char *linkName(LinkKind k)
{
    switch (k) {
    case LinkKind::SerialControl: return "serial control";
    case LinkKind::VisaSerial: return "VISA serial resource";
    case LinkKind::Usb: return "USB-TMC";
    }
    return "";
}

// The simulator connected over one link, and one turn of the pump: what is
// due from the instrument is delivered, or the clock moves on 10 ms.
struct SimOnLink {
    virtual ~SimOnLink() = default;
    virtual void turn() = 0;
    virtual int timeoutMs() const { return int(VisaTimeoutMs); }
};

struct SimOnSerialControl final : SimOnLink {
    SimSerial port;
    VirtualClock &clock;
    SimOnSerialControl(Qm4100Sim &sim, VirtualClock &c) : port(&sim), clock(c)
    {
        setCommControl(&port);
        app().link.IoType = IoTypeSerial;
        setPump([this] { turn(); });
        ConnectInstrument();
        sim.clearLog();
    }
    ~SimOnSerialControl() override
    {
        setPump({});
        setCommControl(nullptr);
    }
    void turn() override
    {
        handlePendingEvents();
        port.pumpOnce(clock, 10);
    }
    int timeoutMs() const override { return TextReplyTicks * 100; }
};

// The program's own VISA serial resource on a pseudo-terminal, the
// simulator answering on its master side.
struct SimOnVisaSerial final : SimOnLink {
    Qm4100Sim &sim;
    VirtualClock &clock;
    Pty pty;
    ViSession rm = VI_NULL;
    QByteArray pending;
    struct Due {
        qint64 atMs;
        QByteArray bytes;
    };
    std::deque<Due> due;
    SimOnVisaSerial(Qm4100Sim &s, VirtualClock &c) : sim(s), clock(c)
    {
        resetVisa();
        unregisterVisaBackend(QStringLiteral("usbtmc"));
        viOpenDefaultRM(&rm);
        LinkState &l = app().link;
        l.IoType = 0;
        l.VisaInterfaceType = 0;
        const QByteArray name = "ASRL" + pty.slave.toLocal8Bit() + "::INSTR";
        if (viOpen(rm, name.constData(), VI_NULL, 0, &l.VisaSession) == VI_SUCCESS) {
            viSetAttribute(l.VisaSession, VI_ATTR_TMO_VALUE, VisaTimeoutMs);
            l.LinkConnected = -1;
        }
        setPump([this] { turn(); });
    }
    ~SimOnVisaSerial() override
    {
        setPump({});
        resetVisa();
    }
    void turn() override
    {
        pending += pty.take();
        for (qsizetype lf; (lf = pending.indexOf('\n')) >= 0;) {
            const QByteArray line = pending.left(lf);
            pending.remove(0, lf + 1);
            const Qm4100Sim::Reply r = sim.handle(line, Qm4100Sim::Framing::VisaSerial);
            if (!r.isEmpty())
                due.push_back({clock.nowMs() + r.delayMs, r.bytes()});
        }
        handlePendingEvents();
        if (!due.empty() && due.front().atMs <= clock.nowMs()) {
            pty.send(due.front().bytes);
            due.pop_front();
            return;
        }
        clock.advance(10);
    }
};

struct SimOnUsb final : SimOnLink {
    UsbtmcSimLink link;
    SimOnUsb(Qm4100Sim &sim, VirtualClock &c) : link(sim, c) {}
    void turn() override { link.pumpOnce(); }
};

std::unique_ptr<SimOnLink> connectOver(LinkKind k, Qm4100Sim &sim, VirtualClock &clock)
{
    switch (k) {
    case LinkKind::SerialControl: return std::make_unique<SimOnSerialControl>(sim, clock);
    case LinkKind::VisaSerial: return std::make_unique<SimOnVisaSerial>(sim, clock);
    case LinkKind::Usb: return std::make_unique<SimOnUsb>(sim, clock);
    }
    return nullptr;
}

const QString ReadFailed = QStringLiteral("Can't Read data from Device!");

} // namespace

class TestHeldWaits : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        resetApp();
        clock_ = std::make_unique<VirtualClock>();
        setAppClock(clock_.get());
        setUi(&fake_);
        ApplyLanguage(1);
    }
    void cleanup()
    {
        setPump({});
        resetVisa();
        setUi(nullptr);
        setAppClock(nullptr);
        clock_.reset();
        resetApp();
    }

    // The VISA serial resource: the reply (whole, or its last piece) comes
    // while the dialog is open, or never.
    void serialResourceReadHeldBeneathADialog_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("inPieces");
        QTest::newRow("reply during a dialog held 6 s") << 6000 << false << false;
        QTest::newRow("last piece during a dialog held 30 s") << 30000 << false << true;
        QTest::newRow("dialog held 1 s") << 1000 << false << false;
        QTest::newRow("silent, dialog held 60 s") << 60000 << true << false;
    }
    void serialResourceReadHeldBeneathADialog()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, silent);
        QFETCH(bool, inPieces);
        const QByteArray saved = qgetenv("KELVOSCOPE_EXTRA_PORTS");
        const auto restore = qScopeGuard([&saved] {
            if (saved.isNull())
                qunsetenv("KELVOSCOPE_EXTRA_PORTS");
            else
                qputenv("KELVOSCOPE_EXTRA_PORTS", saved);
        });
        Pty pty;
        QVERIFY(pty.ok());
        qputenv("KELVOSCOPE_EXTRA_PORTS", pty.slave.toLocal8Bit());
        const int port = int(serialDeviceList().indexOf(pty.slave)) + 1;
        QVERIFY(port > 0);
        resetVisa();
        unregisterVisaBackend(QStringLiteral("usbtmc"));
        ViSession rm = VI_NULL;
        QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
        ViSession vi = VI_NULL;
        QCOMPARE(viOpen(rm, qPrintable(QStringLiteral("ASRL%1::INSTR").arg(port)), VI_NULL, 0, &vi), VI_SUCCESS);
        QCOMPARE(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 10000), VI_SUCCESS);
        const QByteArray query = ":CHANNEL1:SCALE?\n";
        ViUInt32 written = 0;
        QCOMPARE(viWrite(vi, reinterpret_cast<ViConstBuf>(query.constData()), ViUInt32(query.size()), &written),
                 VI_SUCCESS);
        const QByteArray reply = "5.000e-01\n";
        const qint64 start = appClock().nowMs();
        fake_.holdNextDialog(holdMs);
        HeldDialog dialog{fake_, start + 500};
        int sent = 0;
        setPump([&] {
            // The first piece before the dialog, the rest while it is open.
            const qint64 at = appClock().nowMs() - start;
            if (!silent && inPieces && sent == 0 && at >= 200) {
                pty.send(reply.left(4));
                sent = 1;
            }
            if (!silent && sent < 2 && at >= 1000) {
                pty.send(inPieces ? reply.mid(4) : reply);
                sent = 2;
            }
            dialog.turn();
        });
        ViByte buf[256];
        ViUInt32 n = 0;
        const ViStatus st = viRead(vi, buf, sizeof buf, &n);
        setPump({});
        QVERIFY(dialog.opened);
        if (!silent) {
            QCOMPARE(st, VI_SUCCESS);
            QCOMPARE(bytes(buf, n), reply);
            return;
        }
        QCOMPARE(st, VI_ERROR_TMO);
        const qint64 waited = appClock().nowMs() - start - holdMs;
        QVERIFY2(waited >= 10000 && waited < 10000 + 300, qPrintable(QString::number(waited)));
    }

    // The USB-TMC road, through the link's query: the reply comes while the
    // dialog is open, or never (the link is lost then, and the user told once,
    // a time-out after the dialog let the wait go on).
    void usbReadHeldBeneathADialog_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("silent");
        QTest::newRow("reply during a dialog held 6 s") << 6000 << false;
        QTest::newRow("dialog held 1 s") << 1000 << false;
        QTest::newRow("silent, dialog held 60 s") << 60000 << true;
    }
    void usbReadHeldBeneathADialog()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, silent);
        Qm4100Sim sim;
        UsbtmcSimLink link(sim, *clock_);
        QVERIFY(link.connected());
        Qm4100Sim::Faults faults;
        faults.delayMs = 1000;
        faults.noReply = silent;
        sim.setFaults(faults);
        fake_.clear();
        fake_.holdNextDialog(holdMs);
        const qint64 start = appClock().nowMs();
        HeldDialog dialog{fake_, start + 500};
        qint64 toldAt = -1;
        fake_.onMessage = [&](const RecordedMessage &m) {
            if (m.title != QLatin1String("About") && toldAt < 0)
                toldAt = appClock().nowMs();
        };
        setPump([&] {
            link.pumpOnce();
            dialog.turn();
        });
        const QString reply = QueryString(QStringLiteral(":CHANNEL1:SCALE?"));
        setPump([&] { link.pumpOnce(); });
        fake_.onMessage = {};
        QVERIFY(dialog.opened);
        if (!silent) {
            QCOMPARE(reply.trimmed(), QString::fromLatin1(sim.setting(":CHANNEL1:SCALE")));
            QVERIFY(!reply.isEmpty());
            QVERIFY(link.connected());
            QCOMPARE(fake_.messages().size(), 1); // the dialog alone
            return;
        }
        QVERIFY(reply.isEmpty());
        QVERIFY(!link.connected());
        QCOMPARE(fake_.messages().size(), 2);
        const qint64 waited = toldAt - start - holdMs;
        QVERIFY2(waited >= VisaTimeoutMs && waited < VisaTimeoutMs + 1500, qPrintable(QString::number(waited)));
    }

    // A window minimised and restored by the window system during a query's
    // read. Opened before the read (the read runs inside its loop, as the
    // panel's mirror reads do), it holds nothing: a silent instrument is told
    // at the time-out, a reply taken. Opened inside the read, it holds the
    // read until it closes, minimised or not: a silent instrument is told one
    // time-out after the close, a reply 2 s after the close is taken.
    void aWindowMinimisedAndRestoredDuringARead_data()
    {
        QTest::addColumn<int>("link");
        QTest::addColumn<bool>("openedInside");
        QTest::addColumn<bool>("silent");
        for (LinkKind k : {LinkKind::SerialControl, LinkKind::VisaSerial, LinkKind::Usb}) {
            const char *n = linkName(k);
            QTest::addRow("%s, opened before the read, silent", n) << int(k) << false << true;
            QTest::addRow("%s, opened before the read, reply after the restore", n) << int(k) << false << false;
            QTest::addRow("%s, opened inside the read, silent", n) << int(k) << true << true;
            QTest::addRow("%s, opened inside the read, reply 2 s after its close", n) << int(k) << true << false;
        }
    }
    void aWindowMinimisedAndRestoredDuringARead()
    {
        QFETCH(int, link);
        QFETCH(bool, openedInside);
        QFETCH(bool, silent);
        Qm4100Sim sim;
        const auto road = connectOver(LinkKind(link), sim, *clock_);
        QVERIFY(app().link.LinkConnected);
        clock_->setPauseTurnsPump(true);
        fake_.clear();
        const QByteArray query = ":CHANNEL1:SCALE?";
        // Opened before: minimised 1.5 s after the query, restored 1 s later.
        // Opened inside: opened 0.5 s after the query, minimised a second
        // later, restored at 25 s and closed at 30 s.
        constexpr int InsideHoldMs = 30000;
        Qm4100Sim::Faults faults;
        faults.noReply = silent;
        faults.delayMs = openedInside ? 500 + InsideHoldMs + 2000 : 3200;
        sim.setFaults(faults);
        qint64 queryAt = -1;
        qint64 toldAt = -1;
        fake_.onMessage = [&](const RecordedMessage &m) {
            if (m.text == ReadFailed && toldAt < 0)
                toldAt = clock_->nowMs();
        };
        HeldWindow before;
        std::optional<HeldWindow> inside;
        bool minimised = false;
        bool restored = false;
        QString reply;
        const auto since = [&] { return clock_->nowMs() - queryAt; };
        setPump([&] {
            if (queryAt < 0 && sim.count(query) > 0)
                queryAt = sim.log().last().atMs;
            if (queryAt >= 0 && !openedInside) {
                if (!minimised && since() >= 1500)
                    minimised = heldwindow::minimise(before.dialog.get());
                if (minimised && !restored && since() >= 2500)
                    restored = heldwindow::restore(before.dialog.get());
                // However long the window held the read, it ends.
                if (since() >= 60000 && before.dialog->isVisible())
                    before.dialog->close();
            }
            if (queryAt >= 0 && openedInside && !inside && since() >= 500 && exchangeRunning()) {
                inside.emplace();
                inside->atTurn = [&] {
                    if (!minimised && inside->sinceOpened() >= 1000)
                        minimised = heldwindow::minimise(inside->dialog.get());
                    if (minimised && !restored && inside->sinceOpened() >= 25000)
                        restored = heldwindow::restore(inside->dialog.get());
                    if (inside->sinceOpened() >= InsideHoldMs)
                        inside->dialog->close();
                };
                inside->run();
            }
            road->turn();
        });
        if (openedInside) {
            reply = QueryString(QString::fromLatin1(query));
        } else {
            before.atTurn = [&] {
                if (before.sinceOpened() < 1000 || queryAt >= 0)
                    return;
                reply = QueryString(QString::fromLatin1(query));
                before.dialog->close();
            };
            before.run();
        }
        setPump([&] { road->turn(); });
        fake_.onMessage = {};
        QVERIFY2(queryAt >= 0, "the query never went out");
        QVERIFY(minimised);
        QVERIFY(restored);
        if (!silent) {
            QCOMPARE(reply.trimmed(), QString::fromLatin1(sim.setting(":CHANNEL1:SCALE")));
            QVERIFY2(toldAt < 0, "the read was given up");
            QVERIFY(app().link.LinkConnected);
            return;
        }
        QVERIFY(reply.isEmpty());
        QVERIFY2(toldAt >= 0, "nothing was told");
        QVERIFY(!app().link.LinkConnected);
        // From the query (the read begins after its command's pause), less
        // the time the window held the read.
        const qint64 held = openedInside ? inside->closedAt - inside->openedAt : 0;
        const qint64 waited = toldAt - queryAt - held;
        QVERIFY2(waited >= road->timeoutMs() && waited <= road->timeoutMs() + 600,
                 qPrintable(QStringLiteral("told %1 ms after the query, less %2 ms held").arg(waited).arg(held)));
    }

    // A read run inside a window that holds another wait (it opened inside
    // that one) is none of the window's: a silent instrument is told at the
    // read's time-out while the window stays open, and the other wait stays
    // held throughout.
    void aReadInsideAWindowHoldingAnotherWait_data()
    {
        QTest::addColumn<int>("link");
        for (LinkKind k : {LinkKind::SerialControl, LinkKind::VisaSerial, LinkKind::Usb})
            QTest::addRow("%s", linkName(k)) << int(k);
    }
    void aReadInsideAWindowHoldingAnotherWait()
    {
        QFETCH(int, link);
        Qm4100Sim sim;
        const auto road = connectOver(LinkKind(link), sim, *clock_);
        QVERIFY(app().link.LinkConnected);
        clock_->setPauseTurnsPump(true);
        fake_.clear();
        Qm4100Sim::Faults faults;
        faults.noReply = true;
        sim.setFaults(faults);
        const QByteArray query = ":CHANNEL1:SCALE?";
        qint64 queryAt = -1;
        qint64 toldAt = -1;
        bool outerHeld = true;
        fake_.onMessage = [&](const RecordedMessage &m) {
            if (m.text == ReadFailed && toldAt < 0)
                toldAt = clock_->nowMs();
        };
        HeldWindow window;
        setPump([&] {
            if (queryAt < 0 && sim.count(query) > 0)
                queryAt = sim.log().last().atMs;
            if (queryAt >= 0 && clock_->nowMs() - queryAt >= 60000 && window.dialog->isVisible())
                window.dialog->close();
            road->turn();
        });
        QString reply = QStringLiteral("none");
        qint64 outerWaited = -1;
        {
            // The wait the window opened in (an exchange's, beneath it).
            const LinkWaitScope outer;
            const qint64 outerStart = waitClockMs();
            window.atTurn = [&] {
                outerHeld = outerHeld && waitHeld();
                if (window.sinceOpened() < 1000 || queryAt >= 0)
                    return;
                reply = QueryString(QString::fromLatin1(query));
                outerHeld = outerHeld && waitHeld();
                window.dialog->close();
            };
            window.run();
            outerWaited = waitClockMs() - outerStart;
        }
        setPump([&] { road->turn(); });
        fake_.onMessage = {};
        QVERIFY(queryAt >= 0);
        QVERIFY2(toldAt >= 0, "nothing was told");
        QVERIFY(reply.isEmpty());
        QVERIFY(!app().link.LinkConnected);
        const qint64 waited = toldAt - queryAt;
        QVERIFY2(waited >= road->timeoutMs() && waited <= road->timeoutMs() + 600,
                 qPrintable(QStringLiteral("told %1 ms after the query").arg(waited)));
        // The wait outside was held from the window's opening to its close.
        QVERIFY(outerHeld);
        QCOMPARE(outerWaited, qint64(0));
    }

    // Held time is summed over every spell of a read: two dialogs in the
    // reply's wait (30 s, then 6 s), or one in the command's pause (30 s) and
    // one in the reply's wait (6 s). The reply comes about 2 s after the
    // second has closed, well within the time-out of the read's own waiting:
    // it is taken, nothing is said, the link kept.
    void heldTimeOfEverySpellOfARead_data()
    {
        QTest::addColumn<int>("link");
        QTest::addColumn<bool>("firstInPause");
        for (LinkKind k : {LinkKind::SerialControl, LinkKind::VisaSerial, LinkKind::Usb}) {
            QTest::addRow("%s, two dialogs in the reply's wait", linkName(k)) << int(k) << false;
            QTest::addRow("%s, one in the command's pause, one in the reply's wait", linkName(k)) << int(k) << true;
        }
    }
    void heldTimeOfEverySpellOfARead()
    {
        QFETCH(int, link);
        QFETCH(bool, firstInPause);
        Qm4100Sim sim;
        const auto road = connectOver(LinkKind(link), sim, *clock_);
        QVERIFY(app().link.LinkConnected);
        clock_->setPauseTurnsPump(true);
        fake_.clear();
        Qm4100Sim::Faults faults;
        faults.delayMs = firstInPause ? 38500 : 39000;
        sim.setFaults(faults);
        const QByteArray query = ":CHANNEL1:SCALE?";
        fake_.holdNextDialog(30000);
        fake_.holdNextDialog(6000);
        qint64 queryAt = -1;
        qint64 waitAt = -1; // the reply's wait began
        int opened = 0;
        bool firstWasInPause = false;
        qint64 lastClosed = -1;
        bool inDialog = false;
        const auto openDialog = [&] {
            inDialog = true;
            ++opened;
            ui().message(MsgIcon::Information, QStringLiteral("About"), QStringLiteral("held"));
            lastClosed = clock_->nowMs();
            inDialog = false;
        };
        setPump([&] {
            if (queryAt < 0 && sim.count(query) > 0)
                queryAt = sim.log().last().atMs;
            if (queryAt >= 0 && !inDialog && exchangeRunning()) {
                if (waitAt < 0 && !pauseRunning())
                    waitAt = clock_->nowMs();
                if (opened == 0 && firstInPause && pauseRunning()) {
                    firstWasInPause = true;
                    openDialog();
                } else if (opened == 0 && !firstInPause && waitAt >= 0 && clock_->nowMs() >= waitAt + 300) {
                    openDialog();
                } else if (opened == 1 && waitAt >= 0 && clock_->nowMs() >= std::max(lastClosed, waitAt) + 300) {
                    openDialog();
                }
            }
            road->turn();
        });
        const QString reply = QueryString(QString::fromLatin1(query));
        setPump([&] { road->turn(); });
        QCOMPARE(opened, 2);
        QCOMPARE(firstWasInPause, firstInPause);
        QCOMPARE(fake_.pendingAnswers(), 0);
        QVERIFY2(fake_.messages().size() == 2, qPrintable(fake_.messages().last().text));
        QCOMPARE(reply.trimmed(), QString::fromLatin1(sim.setting(":CHANNEL1:SCALE")));
        QVERIFY(app().link.LinkConnected);
        // The reply came after both dialogs, and soon.
        QVERIFY(clock_->nowMs() > lastClosed);
        QVERIFY2(clock_->nowMs() - lastClosed < 3500, qPrintable(QString::number(clock_->nowMs() - lastClosed)));
    }

private:
    ScriptedUi fake_;
    std::unique_ptr<VirtualClock> clock_;
};

QTEST_MAIN(TestHeldWaits)
#include "tst_heldwaits.moc"
