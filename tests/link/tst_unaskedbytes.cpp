// Bytes nobody asked for, on both serial links: the serial-port control (the
// program's own control over a pseudo-terminal) and a VISA serial resource
// (the asrl backend over a pseudo-terminal). The instrument sends one line
// that nobody asked for after a whole reply: after the setup block, after a
// waveform block, after a text reply. A refresh then sends no line the user
// did not ask for (the simulator's line log), shows no wrong value or
// picture, and keeps the link: bytes that followed a block refuse that block
// by its name (nothing of the refresh is taken in), bytes that followed a
// text reply are dropped (the refresh goes in whole).
//
// The instrument is the simulator on the master side of the terminal, on the
// virtual clock: it hears each line as it is written and puts its replies on
// the line as they fall due (a timer of the clock), one line at a time (a
// late line holds back the replies after it). The program is kept busy
// through its pauses, as on a loaded machine: it reads the line only when its
// waits turn, and what comes meanwhile waits in the system's buffer.
//
// When the unasked line comes:
// - in the block's last read: in the same write as the block's last bytes;
// - at once: in a write of its own just after the reply, reaching the port
//   once the program has read the reply (over a VISA serial resource, once
//   the block's read has ended with its silence), before its next line;
// - after 30 ms, after 0.2 s: in a write of its own that long after the
//   instrument sent its reply, while the program waits out a pause: after a
//   block the pacing and command's pause of its query (for 0.2 s at 2400
//   baud, where that pause outlasts it; at 9600 baud a line that late comes
//   after the next query went out, where only that reply's own judge can
//   decide), after a text reply the pause the measurement refresh takes
//   after its first line (the instrument answering that line 30 ms late, so
//   that the program has taken the reply before);
// - in a box: while a message box opened inside the reply's wait holds it
//   (as a handler opens one; the wait goes on once it is answered; the reply
//   comes 0.5 s late, so that the box opens before it), at once after the
//   reply is on the line whole. On the serial control the program takes
//   the reply and then the line in receive events of the box's loop: the
//   line comes while no reply is awaited or owed, and only the next write
//   (or the commit point) judges it, by the count of bytes so met. A VISA
//   serial resource takes no byte in a receive event: its read waits
//   beneath the box, and reads the reply and the line once it is answered.
#include "linkfixture.h"
#include "support/ptyinstrument.h"
#include "transfer/simlinks.h"

#include "link/linkindicator.h"
#include "platform/serialport/serialdevices.h"
#include "platform/serialport/serialportcontrol.h"
#include "platform/settingsstore.h"
#include "texts/busytexts.h"
#include "transfer/frmprgress.h"
#include "transfer/transferrunner.h"

#include <QTemporaryDir>

using Lines = QList<QByteArray>;

namespace {

// The line the instrument sends at once after its reply to query, once the
// program has read that reply whole (outside its waits, when
// readAfterWait): it reaches the port before the program's next line.
struct AfterRead {
    PtyInstrument &inst;
    QByteArray query, text;
    bool armed = false; // the reply to query has been queued

    explicit AfterRead(PtyInstrument &i) : inst(i)
    {
        inst.heard = [this](const QByteArray &line, const Qm4100Sim::Reply &r) {
            if (!query.isEmpty() && line == query && !r.isEmpty())
                armed = true;
        };
    }
    void send(bool readAfterWait)
    {
        if (!armed || !inst.pieces.empty() || (readAfterWait && linkWaitRunning()) || inst.unread() > 0)
            return;
        armed = false;
        inst.send(text + '\n');
    }
};

// A message box opened at the first turn of a wait of the link once the
// instrument has heard query (armed by arm(); the reply comes late, so that
// the wait is its reply's), held HoldMs of the clock. While it is open, once
// the reply is on the line whole (and, when the program reads in the box's
// loop, has been read from the port), the instrument sends text and an LF.
struct HeldBox {
    static constexpr int HoldMs = 3000;
    static constexpr const char *Title = "Held box";
    PtyInstrument &inst;
    ScriptedUi &fake;
    QByteArray query, text;
    size_t heardBefore = 0; // lines the instrument had heard when armed
    bool readsInTheBox = false; // the program takes bytes in the box's loop
    bool opened = false;
    bool sent = false;
    // The line had been sent and the port had read it by the time the box
    // was answered: it came in a receive event, not in the line read dry.
    bool lineReadInTheBox = false;

    HeldBox(PtyInstrument &i, ScriptedUi &ui) : inst(i), fake(ui) {}
    void arm(const QByteArray &q, const QByteArray &t)
    {
        query = q;
        text = t;
        heardBefore = inst.heardAt.size();
    }

    void turn()
    {
        if (query.isEmpty())
            return;
        if (!opened) {
            if (!linkWaitRunning() || inst.heardAt.size() <= heardBefore || inst.heardAt.back().first != query)
                return;
            opened = true;
            fake.holdNextDialog(HoldMs);
            ui().message(MsgIcon::Information, QString::fromLatin1(Title), QStringLiteral("held"));
            lineReadInTheBox = sent && inst.unread() == 0;
            query.clear();
            return;
        }
        if (!sent && inst.pieces.empty() && (!readsInTheBox || inst.unread() == 0)) {
            sent = true;
            inst.send(text + '\n');
        }
    }
};

enum class Road { SerialControl, VisaSerial };
// What the unasked line follows: the setup block, the CH1 block (a query
// follows it), the CH2 block (the refresh's last: its commit point follows),
// the reply to the measurement refresh's first line (its pause follows).
enum class After { SetupBlock, Ch1Block, Ch2Block, TextReply };
// When it comes (see the head of the file); the ms otherwise.
constexpr int InTheLastRead = 0;
constexpr int AtOnce = -1;
constexpr int InABox = -2;

const Lines WaveformLines{":TRIGGER:STATUS?", ":TRIGGER:STATUS?", ":MATH:DISPLAY?", ":FFT:DISPLAY?",
                          ":SYSTEM:DATA?", ":TRIGGER:MODE?", ":TIMEBASE:FORMAT?", ":CHANNEL1:SCALE?",
                          ":CHANNEL1:OFFSET?", ":CHANNEL2:SCALE?", ":CHANNEL2:OFFSET?", ":TIMEBASE:SCALE?",
                          ":TIMEBASE:OFFSET?", ":CHANNEL1:INVERT?", ":WAVEFORM:DATA? CHANNEL1",
                          ":CHANNEL2:INVERT?", ":WAVEFORM:DATA? CHANNEL2"};

Lines measureLines()
{
    Lines l{":TRIGGER:STATUS?", ":TRIGGER:MODE?", ":CHANNEL1:SCALE?", ":ACQUIRE:SAMP? CHANNEL1", ":TIMEBASE:SCALE?",
            ":MEASURE:SOURCE CHANNEL1"};
    for (const char *k : {"FREQUENCY", "VPP", "VMAX", "VMIN", "VTOP", "VAVERAGE", "VBASE", "VRMS", "VAMPLITUDE",
                          "PDUTYCYCLE", "NDUTYCYCLE", "PERIOD", "RISETIME", "FALLTIME", "PWIDTH", "NWIDTH",
                          "OVERSHOOT", "PRESHOOT"})
        l += ":MEASURE:" + QByteArray(k) + "? CHANNEL1";
    return l;
}

} // namespace

Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(After)

class TestUnaskedBytes : public QObject {
    Q_OBJECT

    QByteArray savedExtra_;

    // The program's side: connected over road to the instrument at baud,
    // with a pump that reads the line only when a wait turns (and puts the
    // line sent at once after a reply on it once that reply was read).
    struct Program {
        LinkFixture f;
        QTemporaryDir dir;
        PtyInstrument inst;
        AfterRead afterRead;
        HeldBox box;
        std::unique_ptr<SerialCommPort> port;
        Program(Road road, const QString &baud)
            : inst(f.sim, road == Road::SerialControl ? Qm4100Sim::Framing::LengthPrefix
                                                      : Qm4100Sim::Framing::VisaSerial),
              afterRead(inst), box(inst, f.fakeUi)
        {
            box.readsInTheBox = road == Road::SerialControl;
            inst.answerOnTheClock();
            setSettingsFile(dir.filePath(QStringLiteral("k.ini")));
            qputenv("KELVOSCOPE_EXTRA_PORTS", inst.pty.slave.toLocal8Bit());
            const int number = int(serialDeviceList().indexOf(inst.pty.slave)) + 1;
            app().link.BaudRateText = baud;
            if (road == Road::SerialControl) {
                port = std::make_unique<SerialCommPort>();
                setCommControl(port.get());
                app().link.IoType = IoTypeSerial;
                app().link.ComPortNumber = number;
                setPump([this] {
                    if (pauseRunning())
                        return; // busy: the clock moves on, the line is not read
                    box.turn();
                    QCoreApplication::processEvents();
                    if (!port->control().waitForInput(1))
                        f.clock.advance(10);
                    afterRead.send(false);
                });
            } else {
                resetVisa(); // the machine's own serial ports and ours
                unregisterVisaBackend(QStringLiteral("usbtmc"));
                OpenVisaRM();
                const QString mine = QStringLiteral("ASRL%1::INSTR").arg(number);
                setResourceChooser([mine](const QStringList &) { chooserAccepted(mine); });
                app().link.ResourceName = mine;
                app().link.ResourceIndex = 1;
                app().link.IoType = 0;
                setPump([this] {
                    if (pauseRunning())
                        return;
                    box.turn();
                    QCoreApplication::processEvents();
                    afterRead.send(true);
                    f.clock.advance(10);
                });
            }
            // The instrument's timer fires within the program's pauses too.
            f.clock.setPauseTurnsPump(true, 1);
        }
        ~Program()
        {
            setResourceChooser({});
            setPump({});
            setCommControl(nullptr);
            if (port)
                port->setPortOpen(false);
            resetVisa();
            setSettingsFile(QString());
        }
    };

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Road>();
        qRegisterMetaType<After>();
    }
    void init() { savedExtra_ = qgetenv("KELVOSCOPE_EXTRA_PORTS"); }
    void cleanup()
    {
        if (savedExtra_.isNull())
            qunsetenv("KELVOSCOPE_EXTRA_PORTS");
        else
            qputenv("KELVOSCOPE_EXTRA_PORTS", savedExtra_);
    }

    void aLineNobodyAskedFor_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<After>("after");
        QTest::addColumn<int>("when");
        QTest::addColumn<QString>("baud");
        const Road serial = Road::SerialControl;
        QTest::newRow("serial control, setup block, in the last read") << serial << After::SetupBlock << InTheLastRead << "9600";
        QTest::newRow("serial control, setup block, at once") << serial << After::SetupBlock << AtOnce << "9600";
        QTest::newRow("serial control, setup block, after 30 ms") << serial << After::SetupBlock << 30 << "9600";
        QTest::newRow("serial control, setup block, after 0.2 s") << serial << After::SetupBlock << 200 << "2400";
        QTest::newRow("serial control, CH1 block, in the last read") << serial << After::Ch1Block << InTheLastRead << "9600";
        QTest::newRow("serial control, CH1 block, at once") << serial << After::Ch1Block << AtOnce << "9600";
        QTest::newRow("serial control, CH1 block, after 30 ms") << serial << After::Ch1Block << 30 << "9600";
        QTest::newRow("serial control, CH1 block, after 0.2 s") << serial << After::Ch1Block << 200 << "2400";
        QTest::newRow("serial control, CH2 block (the last), at once") << serial << After::Ch2Block << AtOnce << "9600";
        QTest::newRow("serial control, text reply, at once") << serial << After::TextReply << AtOnce << "9600";
        QTest::newRow("serial control, text reply, after 30 ms") << serial << After::TextReply << 30 << "9600";
        QTest::newRow("serial control, text reply, after 0.2 s") << serial << After::TextReply << 200 << "9600";
        QTest::newRow("serial control, setup block, in a box") << serial << After::SetupBlock << InABox << "9600";
        QTest::newRow("serial control, CH1 block, in a box") << serial << After::Ch1Block << InABox << "9600";
        QTest::newRow("serial control, CH2 block (the last), in a box") << serial << After::Ch2Block << InABox << "9600";
        QTest::newRow("serial control, text reply, in a box") << serial << After::TextReply << InABox << "9600";
        const Road visa = Road::VisaSerial;
        QTest::newRow("VISA serial resource, setup block, at once") << visa << After::SetupBlock << AtOnce << "9600";
        QTest::newRow("VISA serial resource, CH1 block, at once") << visa << After::Ch1Block << AtOnce << "9600";
        QTest::newRow("VISA serial resource, CH2 block (the last), at once") << visa << After::Ch2Block << AtOnce << "9600";
        QTest::newRow("VISA serial resource, setup block, in a box") << visa << After::SetupBlock << InABox << "9600";
        QTest::newRow("VISA serial resource, CH1 block, in a box") << visa << After::Ch1Block << InABox << "9600";
        QTest::newRow("VISA serial resource, CH2 block (the last), in a box") << visa << After::Ch2Block << InABox << "9600";
        QTest::newRow("VISA serial resource, text reply, in a box") << visa << After::TextReply << InABox << "9600";
    }
    void aLineNobodyAskedFor() { runCase(); }

    // Over a VISA serial resource these held before: a line in the block's
    // last read, or 30 ms or 0.2 s after the instrument's reply, comes within
    // the silence that ends the block's read (refused by the block's name);
    // one after a text reply is dropped by the session before its next line.
    void aLineNobodyAskedForOnAVisaSerialResource_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<After>("after");
        QTest::addColumn<int>("when");
        QTest::addColumn<QString>("baud");
        const Road visa = Road::VisaSerial;
        for (const After a : {After::SetupBlock, After::Ch1Block}) {
            const char *name = a == After::SetupBlock ? "setup block" : "CH1 block";
            QTest::addRow("%s, in the last read", name) << visa << a << InTheLastRead << "9600";
            QTest::addRow("%s, after 30 ms", name) << visa << a << 30 << "9600";
            QTest::addRow("%s, after 0.2 s", name) << visa << a << 200 << "9600";
        }
        QTest::newRow("text reply, at once") << visa << After::TextReply << AtOnce << "9600";
        QTest::newRow("text reply, after 30 ms") << visa << After::TextReply << 30 << "9600";
        QTest::newRow("text reply, after 0.2 s") << visa << After::TextReply << 200 << "9600";
    }
    void aLineNobodyAskedForOnAVisaSerialResource() { runCase(); }

    // A connect starts on an empty line: bytes left on it from before (a
    // reply of an earlier connection that comes late, here another model's
    // identity) that come while the connect pauses after its first lines are
    // read out before the next line, never taken for the identity.
    void theConnectStartsOnAnEmptyLine_data()
    {
        QTest::addColumn<Road>("road");
        QTest::newRow("serial control") << Road::SerialControl;
        QTest::newRow("VISA serial resource") << Road::VisaSerial;
    }
    void theConnectStartsOnAnEmptyLine()
    {
        QFETCH(Road, road);
        Program p(road, QStringLiteral("9600"));
        QVERIFY(p.inst.pty.ok());
        LinkFixture &f = p.f;
        QVERIFY(f.connect());
        DisconnectInstrument();
        // Once the connect has written its first line, the rest of an old
        // reply comes (an identity of a model without logic channels).
        const QByteArray old = "KARVO TECHNOLOGIES,QM4102C,SN000009,00.04.01\n";
        p.inst.pieces.push_back({old, f.clock.nowMs() + 10});
        f.sim.clearLog();
        f.fakeUi.clear();
        ConnectInstrument();
        QVERIFY(app().link.LinkConnected);
        QVERIFY2(f.fakeUi.messages().isEmpty(), qPrintable(f.fakeUi.messages().value(0).text));
        QCOMPARE(f.sim.count("*IDN?"), 1);
        QCOMPARE(int(app().link.LaModel), 1);
        QVERIFY(linkIndicator().connectedLampOn());
        // The next query gets its own reply.
        QCOMPARE(QueryString(QStringLiteral(":TRIGGER:STATUS?")).trimmed(), QStringLiteral("RUN"));
    }

private:
    void runCase()
    {
        QFETCH(Road, road);
        QFETCH(After, after);
        QFETCH(int, when);
        QFETCH(QString, baud);
        Program p(road, baud);
        QVERIFY(p.inst.pty.ok());
        LinkFixture &f = p.f;
        f.sim.handle(":CHANNEL1:SCALE 500MV", Qm4100Sim::Framing::VisaUsb);
        f.sim.handle(":CHANNEL2:DISPLAY ON", Qm4100Sim::Framing::VisaUsb);
        QVERIFY(f.connect());
        WaveDoc &doc = app().Sheet.WaveDocs[0];
        doc.ShowCH1 = doc.ShowCH2 = true;
        const bool text = after == After::TextReply;
        const auto refresh = [&] { return text ? RunTransferRequest(TransferCaption::Measure, 1) : RequestWaveformLoad(0); };
        QVERIFY(refresh());
        QVERIFY(app().xfer.RequestComplete);
        const WaveDoc before = doc;
        const MeasTable measured = app().xfer.MeasSlot;
        const auto infoOf = [] { return app().xfer.MeasInfo.section(QStringLiteral("[Date:"), 0, 0); };
        const QString info = infoOf();

        // The line, and what the next query would take it for.
        QByteArray query, unasked;
        switch (after) {
        case After::SetupBlock: query = ":SYSTEM:DATA?", unasked = "ALTERNATION"; break;         // the trigger mode
        case After::Ch1Block: query = ":WAVEFORM:DATA? CHANNEL1", unasked = "ON"; break;          // CH2's invert
        case After::Ch2Block: query = ":WAVEFORM:DATA? CHANNEL2", unasked = "STOP"; break;        // the next run state
        case After::TextReply: query = ":TRIGGER:STATUS?", unasked = "ALTERNATION"; break;        // the trigger mode
        }
        Qm4100Sim::Faults faults;
        if (when == AtOnce) {
            p.afterRead.query = query;
            p.afterRead.text = unasked;
        } else if (when == InABox) {
            p.box.arm(query, unasked);
        } else {
            faults.unaskedAfter.insert(query, unasked);
            faults.unaskedAfterMs = when;
        }
        if (text || when == InABox) {
            faults.lateReplyTo = query;
            faults.delayMs = when == InABox ? 500 : 30;
        }
        f.sim.setFaults(faults);
        if (!text)
            f.sim.handle(":CHANNEL1:OFFSET 1.5", Qm4100Sim::Framing::VisaUsb); // another picture
        f.sim.clearLog();
        f.fakeUi.clear();
        QVERIFY(refresh());
        // What the program told (the box held in the refresh is none of it).
        const auto told = [&f] {
            QList<RecordedMessage> m = f.fakeUi.messages();
            m.removeIf([](const RecordedMessage &r) { return r.title == QLatin1String(HeldBox::Title); });
            return m;
        };
        if (when == InABox) {
            QVERIFY(p.box.opened);
            QVERIFY(p.box.sent);
            // On the serial control the line came in a receive event.
            QCOMPARE(p.box.lineReadInTheBox, road == Road::SerialControl);
            QCOMPARE(f.fakeUi.messages().size() - told().size(), 1);
        }

        // Only lines the refresh asks went out, in its order, the link is up
        // and nothing said so.
        const Lines expected = text ? measureLines() : WaveformLines;
        QCOMPARE(f.sim.lines(), expected.mid(0, f.sim.lines().size()));
        QVERIFY(app().link.LinkConnected);
        QVERIFY2(told().isEmpty(), qPrintable(told().value(0).text));
        if (text) {
            // Dropped: the refresh went in whole, and true.
            QVERIFY(app().xfer.RequestComplete);
            QCOMPARE(f.sim.lines(), expected);
            QVERIFY2(info.startsWith(QStringLiteral("CH1 500mV  10.00us ")), qPrintable(info));
            QCOMPARE(infoOf(), info);
            QVERIFY(app().xfer.MeasSlot == measured);
        } else {
            // The block it followed is refused by its name, and nothing more
            // is asked: nothing of the refresh went in.
            QVERIFY(!app().xfer.RequestComplete);
            QCOMPARE(f.sim.lines().last(), query);
            QCOMPARE(doc, before);
            reportMissingBlock();
            QCOMPARE(told().size(), 1);
            const char *name = after == After::SetupBlock ? "Setup Data"
                               : after == After::Ch1Block ? "CH1 Waveform Data"
                                                          : "CH2 Waveform Data";
            QCOMPARE(told().first().text, blockRefusedText(1, QString::fromLatin1(name)));
        }

        // The next refresh, with nothing unasked, goes in whole and true.
        f.sim.clearFaults();
        p.afterRead.query.clear();
        p.box.query.clear();
        f.sim.clearLog();
        f.fakeUi.clear();
        QVERIFY(refresh());
        QVERIFY(app().xfer.RequestComplete);
        QVERIFY(f.fakeUi.messages().isEmpty());
        QCOMPARE(f.sim.lines(), expected);
        if (!text) {
            QCOMPARE(doc.CH1VoltDiv, QStringLiteral("500mV"));
            QCOMPARE(doc.Setup.encode().left(112), f.sim.setupBlock().left(112));
        }
    }
};

QTEST_MAIN(TestUnaskedBytes)
#include "tst_unaskedbytes.moc"
