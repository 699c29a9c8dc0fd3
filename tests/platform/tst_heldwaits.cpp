// A read of the VISA serial resource (a pseudo-terminal) and of the USB-TMC
// road (the program's own session and its thread, over the socket stand-in)
// while a dialog opened during the wait stays open: the time the wait is held
// beneath the dialog's loop is no waiting. A reply that came meanwhile is
// taken; a silent instrument is told one time-out after the wait could go on.
#include "app/appstate.h"
#include "link/cmdfunc.h"
#include "link/link.h"
#include "link/visafunc.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/serialport/serialdevices.h"
#include "platform/ui/scriptedui.h"
#include "platform/visa/visa.h"
#include "texts/loadlanguage.h"

#include "support/pty.h"
#include "support/usbtmcsimlink.h"

#include <QtTest>

#include <memory>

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

private:
    ScriptedUi fake_;
    std::unique_ptr<VirtualClock> clock_;
};

QTEST_MAIN(TestHeldWaits)
#include "tst_heldwaits.moc"
