// A reply that comes after its time-out, and the Connect the user makes at
// once after the failure, on both serial links: the serial-port control (the
// in-process stand-in) and a VISA serial resource (the asrl backend on a
// pseudo-terminal). The instrument answers its lines one by one, as the
// simulator program does: the late reply holds back the replies after it, so
// the reply to "*IDN?" comes behind it. The connect waits for what the link
// still owes, then takes the identity by its form, passing over the late
// reply; where the identity cannot come within the link's waits, the connect
// fails, unlocks the keys it locked and turns the lamp off before it says so.
#include "linkfixture.h"
#include "support/pty.h"

#include "platform/serialport/serialdevices.h"

#include <deque>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The instrument on the master side of a pseudo-terminal, framed as a VISA
// serial resource reads it, answering in order on the virtual clock.
struct PtyInstrument {
    Qm4100Sim &sim;
    Pty pty;
    QByteArray partial;
    struct Piece {
        QByteArray bytes;
        qint64 dueMs;
    };
    std::deque<Piece> pieces;

    explicit PtyInstrument(Qm4100Sim &s) : sim(s)
    {
        // Held open and raw, so that nothing is echoed before the program
        // opens it, and the master never reads as hung up between sessions.
        keep = ::open(pty.slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        if (keep >= 0 && ::tcgetattr(keep, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(keep, TCSANOW, &t);
        }
    }
    ~PtyInstrument()
    {
        if (keep >= 0)
            ::close(keep);
    }

    void serve()
    {
        char buf[4096];
        for (pollfd p{pty.master, POLLIN, 0}; ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);) {
            const ssize_t n = ::read(pty.master, buf, sizeof buf);
            if (n <= 0)
                break;
            partial.append(buf, n);
        }
        for (qsizetype lf; (lf = partial.indexOf('\n')) >= 0;) {
            const QByteArray line = partial.left(lf);
            partial.remove(0, lf + 1);
            const Qm4100Sim::Reply r = sim.handle(line, Qm4100Sim::Framing::VisaSerial);
            qint64 due = appClock().nowMs() + r.delayMs;
            if (!pieces.empty())
                due = std::max(due, pieces.back().dueMs);
            for (const QByteArray &chunk : r.chunks)
                pieces.push_back({chunk, due});
        }
        while (!pieces.empty() && pieces.front().dueMs <= appClock().nowMs()) {
            pty.send(pieces.front().bytes);
            pieces.pop_front();
        }
    }

    int keep = -1;
};

} // namespace

class TestLateReconnect : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        resetApp();
        savedExtra_ = qgetenv("KELVOSCOPE_EXTRA_PORTS");
    }
    void cleanup()
    {
        if (savedExtra_.isNull())
            qunsetenv("KELVOSCOPE_EXTRA_PORTS");
        else
            qputenv("KELVOSCOPE_EXTRA_PORTS", savedExtra_);
    }

    void aLateReplyIsNeverTheIdentity_data()
    {
        QTest::addColumn<bool>("serialControl");
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<bool>("firstConnects");
        // The serial control awaits a reply of which nothing came three times
        // its 4 s time-out, and the identity 4 s after its line: a reply 25 s
        // late holds the identity back past both. The VISA serial resource
        // awaits it as long again as its 10 s read, and the identity 10 s.
        QTest::newRow("serial control, 13 s late") << true << 13000 << true;
        QTest::newRow("serial control, 15 s late") << true << 15000 << true;
        QTest::newRow("serial control, 25 s late") << true << 25000 << false;
        QTest::newRow("visa serial, 13 s late") << false << 13000 << true;
        QTest::newRow("visa serial, 15 s late") << false << 15000 << true;
        QTest::newRow("visa serial, 25 s late") << false << 25000 << true;
    }
    void aLateReplyIsNeverTheIdentity()
    {
        QFETCH(bool, serialControl);
        QFETCH(int, lateMs);
        QFETCH(bool, firstConnects);
        LinkFixture f;
        std::unique_ptr<PtyInstrument> pty;
        if (serialControl) {
            f.useSerial();
        } else {
            pty = std::make_unique<PtyInstrument>(f.sim);
            QVERIFY(pty->pty.ok());
            qputenv("KELVOSCOPE_EXTRA_PORTS", pty->pty.slave.toLocal8Bit());
            resetVisa(); // the machine's own serial ports and ours
            unregisterVisaBackend(QStringLiteral("usbtmc"));
            OpenVisaRM();
            const QString mine =
                QStringLiteral("ASRL%1::INSTR").arg(serialDeviceList().indexOf(pty->pty.slave) + 1);
            setResourceChooser([mine](const QStringList &names) {
                QVERIFY(names.contains(mine));
                chooserAccepted(mine);
            });
            app().link.ResourceName = mine;
            app().link.ResourceIndex = 1;
            app().link.IoType = 0;
            setPump([&] {
                pty->serve();
                f.clock.advance(10);
            });
        }
        QVERIFY(f.connect());

        // A query whose reply comes late: the link is lost, and the user told.
        Qm4100Sim::Faults late;
        late.lateReplyTo = ":TIMEBASE:SCALE?";
        late.delayMs = lateMs;
        f.sim.setFaults(late);
        QCOMPARE(QueryString(QStringLiteral(":TIMEBASE:SCALE?")), QString());
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(app().link.LinkConnected, qint16(0));
        f.fakeUi.clear();
        f.sim.clearLog();

        // What the instrument had received, and the lamp, when the user is told.
        QList<QByteArray> linesWhenTold;
        bool lampOffWhenTold = false;
        f.fakeUi.onMessage = [&](const RecordedMessage &) {
            linesWhenTold = f.lines();
            lampOffWhenTold = !linkIndicator().connectedLampOn() && linkIndicator().disconnectedLampOn();
        };
        // Connect at once.
        ConnectInstrument();
        if (firstConnects) {
            QCOMPARE(app().link.LinkConnected, qint16(-1));
            QVERIFY2(f.fakeUi.messages().isEmpty(), qPrintable(f.fakeUi.messages().value(0).text));
            QCOMPARE(f.sim.count("*IDN?"), 1);
            QCOMPARE(f.sim.setting(":KEY:LOCK"), QByteArray("ENABLE"));
            QVERIFY(linkIndicator().connectedLampOn());
        } else {
            // No identity within the waits: the keys are unlocked and the lamp
            // is off before the user is told.
            QCOMPARE(app().link.LinkConnected, qint16(0));
            QCOMPARE(f.fakeUi.messages().size(), 1);
            QCOMPARE(f.fakeUi.messages().first().text, QStringLiteral("Device not found!"));
            QCOMPARE(linesWhenTold, (QList<QByteArray>{":KEY:LOCK ENABLE", ":WAVeform:POINts:MODE NORmal", "*IDN?",
                                                       ":KEY:LOCK DISABLE"}));
            QVERIFY(lampOffWhenTold);
            QCOMPARE(f.sim.setting(":KEY:LOCK"), QByteArray("DISABLE"));
            // A second Connect: the late reply and the first identity have
            // come meanwhile, and neither misleads it.
            f.fakeUi.clear();
            ConnectInstrument();
            QCOMPARE(app().link.LinkConnected, qint16(-1));
            QVERIFY2(f.fakeUi.messages().isEmpty(), qPrintable(f.fakeUi.messages().value(0).text));
        }
        f.fakeUi.onMessage = {};
        QCOMPARE(int(app().link.LaModel), 1);
        QCOMPARE(int(app().link.BandwidthClass), 3);
        // The next query gets its own reply.
        f.sim.clearFaults();
        QCOMPARE(QueryString(QStringLiteral(":TRIGGER:STATUS?")).trimmed(), QStringLiteral("RUN"));
        QVERIFY(f.fakeUi.messages().isEmpty());
        setResourceChooser({});
        setPump({});
    }

private:
    QByteArray savedExtra_;
};

QTEST_MAIN(TestLateReconnect)
#include "tst_latereconnect.moc"
