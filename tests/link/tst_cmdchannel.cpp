// The command channel over both transports: the gate, the pauses, serial
// pacing and reply time-outs, the refusal of line breaks, and every failure
// the transports report (texts in both languages, icon, link state, lamps).
#include "linkfixture.h"
#include "link/cmdfunc.h"
#include "link/visafunc.h"
#include "link/rs232func.h"
#include "values/replycheck.h"

#include <functional>

namespace {

// Selects which transport a data row runs on; QFETCH reads it as a column value, so it needs the
// metatype declaration further down.
enum class Kind { Serial, Visa };

void choose(LinkFixture &f, Kind k)
{
    if (k == Kind::Serial)
        f.useSerial();
    else
        f.useVisa();
}

// One message text in both languages, so a single data row can be checked against either language
// the fixture was built with.
struct Texts {
    const char *zh;
    const char *en;
    // Index 0 picks the Chinese text and any other index picks the English one, the same way the
    // fixture's lang argument is read.
    QString in(int lang) const { return QString::fromUtf8(lang == 0 ? zh : en); }
};

// The exact texts the scripted dialogs must record. A test fails on any change in wording, in
// either language.
const Texts CannotConnect{"不能连接设备！", "Can't Connect to Device!"};
const Texts ReadFailed{"不能读取设备数据！", "Can't Read data from Device!"};
const Texts DeviceInit{"设备初始化", "Device Init"};
const Texts DeviceSend{"设备传送信息", "Device Send Message"};
const Texts DeviceRead{"设备读取信息", "Device Read Message"};
const Texts Rs232Init{"RS232初始化", "RS232 Init"};
const Texts BadPort{"无效端口数!", "Invalid port number!"};
const Texts Rs232Send{"RS232发送信息", "RS232 Send Message"};

} // namespace

// Lets Kind be stored in QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(Kind)

class TestCmdChannel : public QObject {
    Q_OBJECT
private slots:
    // Clears the program state before each test function; each LinkFixture also resets it when it
    // is built and destroyed.
    void init() { resetApp(); }

    void closedGateSendsNothingButPauses_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("pause");
        // The pause after a command is 100 ms on serial and 200 ms on VISA. It is taken even when
        // the gate is closed.
        QTest::newRow("serial") << Kind::Serial << 100;
        QTest::newRow("visa") << Kind::Visa << 200;
    }
    // After a disconnect, a command still costs its pause but writes nothing. A query returns an
    // empty string at once, and block reads leave their outputs as they were.
    void closedGateSendsNothingButPauses()
    {
        QFETCH(Kind, kind);
        QFETCH(int, pause);
        LinkFixture f;
        choose(f, kind);
        QVERIFY(f.connect());
        DisconnectInstrument();
        f.sim.clearLog();
        const int outputsBefore = int(f.serial->outputs().size());

        const qint64 t0 = f.clock.nowMs();
        SendCommand(QStringLiteral(":RUN"));
        // The elapsed virtual time is exactly the pause, with no serial pacing added, because
        // nothing was written.
        QCOMPARE(f.clock.nowMs() - t0, qint64(pause));
        const qint64 t1 = f.clock.nowMs();
        // Returns without waiting and without reading: the clock does not move.
        QCOMPARE(QueryString(QStringLiteral(":CHANNEL1:SCALE?")), QString());
        QCOMPARE(f.clock.nowMs(), t1); // no wait, no read
        QVERIFY(f.lines().isEmpty());
        QCOMPARE(int(f.serial->outputs().size()), outputsBefore);
        QVERIFY(f.fakeUi.messages().isEmpty());
        // Block reads are gated the same way.
        int n = 7;
        app().link.WorkPts[1] = 42;
        // The sentinels n = 7, WorkPts[1] = 42 and a buffer of ten 'x' bytes show that the gated
        // reads wrote nothing back.
        VisaReadWaveBlock(n, 601);
        VisaReadSystemData();
        QByteArray screen(10, 'x');
        ReadScreenImage(screen);
        QCOMPARE(n, 7);
        QCOMPARE(app().link.WorkPts[1], 42);
        QCOMPARE(screen, QByteArray(10, 'x'));
        QVERIFY(f.lines().isEmpty());
        QCOMPARE(f.clock.nowMs(), t1);
    }

    void repliesOfBothTransports_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("reply");
        // The serial path strips the reply at its LF. The VISA path hands back the raw read with
        // the LF in place. Callers use CutAtLF to get the same text from both.
        QTest::newRow("serial: cut before the LF") << Kind::Serial << QStringLiteral("1.000e+00");
        QTest::newRow("visa: as read, LF kept") << Kind::Visa << QStringLiteral("1.000e+00\n");
    }
    void repliesOfBothTransports()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, reply);
        LinkFixture f;
        choose(f, kind);
        QVERIFY(f.connect());
        const qint64 t0 = f.clock.nowMs();
        // The simulator's starting scale for channel 1 is 1 V, so it reads back as 1.000e+00.
        QCOMPARE(QueryString(QStringLiteral(":CHANNEL1:SCALE?")), reply);
        QCOMPARE(CutAtLF(reply), QStringLiteral("1.000e+00"));
        // Only VISA is checked for zero elapsed time, because a serial query is still paced by the
        // length of its line.
        if (kind == Kind::Visa)
            QCOMPARE(f.clock.nowMs(), t0); // a query carries no pause
        SendCommand(QStringLiteral(":CHANNEL1:SCALE 500MV"));
        QCOMPARE(CutAtLF(QueryString(QStringLiteral(":CHANNEL1:SCALE?"))), QStringLiteral("5.000e-01"));
        // The simulator logs each line it received in order, with no terminator. This shows that
        // the command itself went out between the two queries.
        QCOMPARE(f.lines(), (QList<QByteArray>{":CHANNEL1:SCALE?", ":CHANNEL1:SCALE 500MV", ":CHANNEL1:SCALE?"}));
        QVERIFY(f.fakeUi.messages().isEmpty());
    }

    // A Stop that comes after a query went out but before its reply was
    // awaited (in the pause after a block's query, in the pacing of a serial
    // line): the reply is taken as given up, never as the next query's. No
    // message, the link kept.
    void aQueryStoppedBeforeItsReplyWasAwaited_data()
    {
        // There is no VISA text-reply row; only the three combinations listed here are exercised.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("block");
        QTest::newRow("serial, setup block") << Kind::Serial << true;
        QTest::newRow("serial, text reply") << Kind::Serial << false;
        QTest::newRow("visa, setup block") << Kind::Visa << true;
    }
    void aQueryStoppedBeforeItsReplyWasAwaited()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, block);
        LinkFixture f;
        choose(f, kind);
        QVERIFY(f.connect());
        // The Stop, handled in the first pause after the line went out.
        auto stop = appClock().makeTimer();
        stop->setSingleShot(true);
        // abandonExchange marks the current exchange as given up. The timer is due 1 ms after it
        // starts, so it fires within the first pause or pacing after the query is sent.
        stop->onTimeout = [] { abandonExchange(); };
        {
            // Holds an exchange open for the whole scope. The abandon inside it applies to this
            // exchange, and the exchange ends when the scope closes.
            const LinkExchange exchange;
            stop->start(1);
            if (block) {
                SendCommand(QStringLiteral(":SYSTEM:DATA?"));
                bool received = true;
                if (kind == Kind::Serial)
                    received = ComWaitBlock();
                else
                    VisaReadSystemData(&received);
                // A given-up block read reports that nothing was received, through the return
                // value on serial and through the out-flag on VISA.
                QVERIFY(!received);
            } else {
                QCOMPARE(QueryString(QStringLiteral(":CHANNEL1:SCALE?")), QString());
            }
        }
        // The timer has fired and is not running again, so it cannot cut into the queries that
        // follow.
        QVERIFY(!stop->isActive());
        // The late reply to the abandoned query must be thrown away. If it were kept, *IDN? would
        // get the scale or setup data instead of its own identity line.
        QCOMPARE(CutAtLF(QueryString(QStringLiteral("*IDN?"))),
                 QStringLiteral("KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01"));
        QCOMPARE(CutAtLF(QueryString(QStringLiteral(":CHANNEL1:SCALE?"))), QStringLiteral("1.000e+00"));
        QVERIFY(f.fakeUi.messages().isEmpty());
        QVERIFY(app().link.LinkConnected);
    }

    void anyOtherIoTypeIsVisa()
    {
        LinkFixture f;
        f.useVisa();
        // Any IoType other than the serial value goes over VISA. The resource was already added by
        // useVisa.
        app().link.IoType = 1;
        QVERIFY(f.connect());
        QCOMPARE(QueryString(QStringLiteral("*IDN?")),
                 QStringLiteral("KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01\n"));
        QVERIFY(f.serial->outputs().isEmpty());
        // On the VISA path a command header is returned unchanged by CmdText.
        QCOMPARE(CmdText(QStringLiteral("CHANNEL1")), QStringLiteral("CHANNEL1"));
    }

    void linesThatCannotGoOutAreRefused_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("pause");
        for (Kind k : {Kind::Serial, Kind::Visa}) {
            const char *name = k == Kind::Serial ? "serial" : "visa";
            const int pause = k == Kind::Serial ? 100 : 200;
            // Each row is refused before anything is written. The row still records the pause that
            // SendCommand takes for its line.
            QTest::addRow("%s: LF inside", name) << k << QStringLiteral(":RUN\n:STOP") << pause;
            QTest::addRow("%s: CR inside", name) << k << QStringLiteral(":RUN\r:STOP") << pause;
            QTest::addRow("%s: trailing LF", name) << k << QStringLiteral(":RUN\n") << pause;
            QTest::addRow("%s: CR LF", name) << k << QStringLiteral("*IDN?\r\n") << pause;
            // A header, its blank and no argument.
            QTest::addRow("%s: no argument", name) << k << QStringLiteral(":TRIGGER:EDGE:LEVEL ") << pause;
            // A header followed only by blanks counts as having no argument, just like a single
            // trailing blank.
            QTest::addRow("%s: blanks for an argument", name) << k << QStringLiteral(":CHANNEL1:SCALE   ") << pause;
            QTest::addRow("%s: query without its argument", name) << k << QStringLiteral(":MEASURE:VPP? ") << pause;
        }
    }
    void linesThatCannotGoOutAreRefused()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, line);
        QFETCH(int, pause);
        LinkFixture f;
        choose(f, kind);
        QVERIFY(f.connect());
        const int outputs = int(f.serial->outputs().size());
        const qint64 t0 = f.clock.nowMs();
        SendCommand(line);
        // A refused command still costs the full transport pause, but no serial pacing, because
        // nothing was written.
        QCOMPARE(f.clock.nowMs() - t0, qint64(pause));
        const qint64 t1 = f.clock.nowMs();
        // A refused query returns an empty string at once, with no pacing and no reply wait.
        QCOMPARE(QueryString(line), QString());
        QCOMPARE(f.clock.nowMs(), t1);
        QVERIFY(f.lines().isEmpty());
        QCOMPARE(int(f.serial->outputs().size()), outputs);
        QVERIFY(f.fakeUi.messages().isEmpty());
        // A refusal is not a link failure. The connected state keeps the -1 that a successful
        // connect sets, and no message is shown.
        QCOMPARE(app().link.LinkConnected, qint16(-1));
        // The link still works.
        QCOMPARE(CutAtLF(QueryString(QStringLiteral(":TRIGGER:STATUS?"))), QStringLiteral("RUN"));
    }

    void pacingFollowsTheBaudRate_data()
    {
        QTest::addColumn<QString>("baud");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("pacing");
        // The rows fit (length + 1) × max(30000 / baud, 3) ms, where the extra character is the
        // LF. For example, 9600 baud and 15 characters gives 16 × 3.125 = 50.
        QTest::newRow("9600, 15 characters") << QStringLiteral("9600") << 15 << 50;
        // 11 × 30000 / 4800 = 68.75, which rounds to 69.
        QTest::newRow("4800, 10 characters: 68.75 rounds to 69") << QStringLiteral("4800") << 10 << 69;
        // 5 × 12.5 = 62.5 gives 62, so a half rounds down here, while 68.75 rounds up.
        QTest::newRow("2400, 4 characters: 62.5 rounds to 62") << QStringLiteral("2400") << 4 << 62;
        QTest::newRow("300, 4 characters") << QStringLiteral("300") << 4 << 500;
        // 30000 / 19200 is about 1.56 ms per character, which is below the floor. So 5 × 3 = 15
        // ms; likewise at 38400 baud, 16 × 3 = 48.
        QTest::newRow("19200: floor of 3 ms") << QStringLiteral("19200") << 4 << 15;
        QTest::newRow("38400: floor of 3 ms") << QStringLiteral("38400") << 15 << 48;
        QTest::newRow("blanks around the rate") << QStringLiteral(" 9600 ") << 15 << 50;
    }
    void pacingFollowsTheBaudRate()
    {
        QFETCH(QString, baud);
        QFETCH(int, length);
        QFETCH(int, pacing);
        QCOMPARE(ComPacingMs(baud, length), pacing);

        LinkFixture f;
        f.useSerial();
        app().link.BaudRateText = baud;
        QVERIFY(f.connect());
        // The port is opened with the trimmed rate followed by ",n,8,1", so blanks around the rate
        // text change neither the settings nor the pacing.
        QCOMPARE(f.serial->settings(), baud.trimmed() + QStringLiteral(",n,8,1"));
        // Pads ":KEY:F1" with X up to the row's length, or cuts it to that length, so the command
        // has exactly the number of characters the pacing row names.
        const QString cmd = QString(":KEY:F1").leftJustified(length, QLatin1Char('X'), true);
        const qint64 t0 = f.clock.nowMs();
        SendCommand(cmd);
        // A command costs its pacing plus the 100 ms serial pause.
        QCOMPARE(f.clock.nowMs() - t0, qint64(pacing + 100));
        QCOMPARE(f.serial->outputs().last(), cmd.toLatin1() + '\n');
        // A query is paced but not paused.
        f.sim.clearFaults();
        const qint64 t1 = f.clock.nowMs();
        const QString q = QStringLiteral("*IDN?");
        QVERIFY(!QueryString(q).isEmpty());
        QCOMPARE(f.clock.nowMs() - t1, qint64(ComPacingMs(baud, int(q.size()))));
    }

    // A serial reply that does not come within its time-out is a failed
    // exchange, as a failed VISA read is: the user is told once, the link is
    // lost and its lamp turns red.
    void serialSilenceLosesTheLink()
    {
        LinkFixture f;
        f.useSerial();
        QVERIFY(f.connect());
        Qm4100Sim::Faults faults;
        faults.noReply = true;
        f.sim.setFaults(faults);
        const qint64 t0 = f.clock.nowMs();
        QCOMPARE(QueryString(QStringLiteral(":CHANNEL1:SCALE?")), QString());
        // The query line ":CHANNEL1:SCALE?" is 16 characters, so its pacing is taken out to leave
        // only the wait for the reply.
        const qint64 waited = f.clock.nowMs() - t0 - ComPacingMs(QStringLiteral("9600"), 16);
        // The wait must fall between 3.9 s and 4 s, which is the 4 s text-reply time-out measured
        // in pump steps.
        QVERIFY2(waited >= 3900 && waited <= 4000, qPrintable(QString::number(waited)));
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(f.fakeUi.messages().at(0).text, QStringLiteral("Can't Read data from Device!"));
        QCOMPARE(f.fakeUi.messages().at(0).icon, MsgIcon::Exclamation);
        QCOMPARE(app().link.LinkConnected, qint16(0));
        QVERIFY(!linkIndicator().connectedLampOn());
        QCOMPARE(f.lines(), (QList<QByteArray>{":CHANNEL1:SCALE?"}));
    }

    void serialTimeOutCountsFromEachChunk()
    {
        LinkFixture f;
        f.useSerial();
        QVERIFY(f.connect());
        Qm4100Sim::Faults faults;
        faults.noReply = true;
        f.sim.setFaults(faults);
        // Pieces 3.5 s apart: no silence reaches 40 ticks. At 300 baud a text
        // reply may take 21 s (its time-out and twice 256 bytes' line time).
        app().link.BaudRateText = QStringLiteral("300");
        // Offsets count from the time of queueing, so the three pieces arrive 3.5 s apart. Each
        // gap is shorter than 4 s, yet the whole reply takes 10.5 s, which is within the 21 s
        // bound at 300 baud.
        f.serial->queue("5.0", 3500);
        f.serial->queue("00e-01", 7000);
        // The X after the LF lies past the end of the reply and is not part of the returned text.
        f.serial->queue("\nX", 10500);
        QCOMPARE(QueryString(QStringLiteral(":CHANNEL1:SCALE?")), QStringLiteral("5.000e-01"));
        QVERIFY(f.fakeUi.messages().isEmpty());
        // A reply later than 4 s is not awaited: a failed exchange.
        app().link.BaudRateText = QStringLiteral("9600");
        // At 9600 baud this single piece comes 4.1 s after the query, past the 4 s time-out, so
        // the query fails and the link is lost.
        f.serial->queue("1.0\n", 4100);
        QCOMPARE(QueryString(QStringLiteral(":CHANNEL1:SCALE?")), QString());
        QCOMPARE(app().link.LinkConnected, qint16(0));
        QCOMPARE(f.fakeUi.messages().size(), 1);
    }

    // Silence ends a serial reply: a reply whose pieces keep coming comes
    // within its overall bound (its time-out and twice its longest size's
    // line time at the baud rate: a text reply 4.5 s at 9600 baud, 21 s at
    // 300; the LA block 90 s at 300); a gap longer than the time-out fails
    // it, and so does a reply that keeps coming past its bound.
    void serialReplyInPieces_data()
    {
        QTest::addColumn<bool>("block");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("gapMs");     // between pieces (the first comes after one gap)
        QTest::addColumn<int>("silenceAt"); // before this piece the gap is longer than the time-out; -1: none
        QTest::addColumn<bool>("endless");  // bytes without end, a piece every gap
        QTest::addColumn<bool>("comes");
        QTest::newRow("text in 3 pieces 1.4 s apart") << false << "9600" << 3 << 1400 << -1 << false << true;
        QTest::newRow("text at 300 baud in 13 pieces 1.5 s apart") << false << "300" << 13 << 1500 << -1 << false << true;
        QTest::newRow("text in 13 pieces 1.5 s apart: past its bound") << false << "9600" << 13 << 1500 << -1 << false << false;
        QTest::newRow("LA block at 300 baud in 36 pieces 1 s apart") << true << "300" << 36 << 1000 << -1 << false << true;
        QTest::newRow("text, 4.1 s of silence") << false << "9600" << 13 << 1500 << 5 << false << false;
        QTest::newRow("LA block, 10.1 s of silence") << true << "300" << 36 << 1000 << 20 << false << false;
        QTest::newRow("text that never ends") << false << "9600" << 400 << 1000 << -1 << true << false;
    }
    void serialReplyInPieces()
    {
        QFETCH(bool, block);
        QFETCH(QString, baud);
        QFETCH(int, pieces);
        QFETCH(int, gapMs);
        QFETCH(int, silenceAt);
        QFETCH(bool, endless);
        QFETCH(bool, comes);
        LinkFixture f;
        f.useSerial();
        app().link.BaudRateText = baud;
        QVERIFY(f.connect());
        Qm4100Sim::Faults faults;
        faults.noReply = true;
        f.sim.setFaults(faults);
        // The reply: an LA block (1201 bytes after its length prefix) or a
        // value line, cut in pieces.
        QByteArray reply;
        QByteArray payload;
        if (block) {
            for (int i = 0; i < 1201; ++i)
                payload += char(i * 37 % 251);
            const quint32 n = quint32(payload.size());
            reply = QByteArray(1, char(n & 0xFF)) + char((n >> 8) & 0xFF) + char(0) + char(0) + payload;
        } else if (endless) {
            reply = QByteArray(pieces, 'x');
        } else {
            reply = "1.23456789000e-01\n";
        }
        // Piece size rounded up. For the 18-byte value line in 13 pieces this gives step 2, so
        // only 9 pieces are queued, the last at 13.5 s. That is within 21 s at 300 baud but past
        // 4.5 s at 9600. For the 1205-byte block in 36 pieces, step 34 gives all 36 pieces.
        const int step = int((reply.size() + pieces - 1) / pieces);
        const auto queueReply = [&] {
            int at = 0;
            // Stops early once the reply has been used up, so a rounded-up step can queue fewer
            // pieces than the row names.
            for (int i = 0; i < pieces && i * step < reply.size(); ++i) {
                // Offsets accumulate, so each piece comes one gap after the one before. At
                // silenceAt, the gap becomes 4.1 s for text or 10.1 s for a block, just past that
                // reply's time-out.
                at += i == silenceAt ? (block ? 10100 : 4100) : gapMs;
                f.serial->queue(reply.mid(i * step, step), at);
            }
        };
        const qint64 t0 = f.clock.nowMs();
        bool came = false;
        if (block) {
            SendCommand(QStringLiteral(":WAVEFORM:DATA? DIGITAL"));
            queueReply();
            came = ComWaitBlock();
            if (came)
                QCOMPARE(QByteArray(reinterpret_cast<const char *>(app().link.RxBuffer.data()), payload.size()), payload);
        } else {
            queueReply();
            const QString text = QueryString(QStringLiteral(":CHANNEL1:SCALE?"));
            came = !text.isEmpty();
            if (came)
                QCOMPARE(text, QStringLiteral("1.23456789000e-01"));
        }
        QCOMPARE(came, comes);
        // A reply that does not come counts as a failed exchange: the link is lost and exactly one
        // message is shown.
        QCOMPARE(bool(app().link.LinkConnected), comes);
        QCOMPARE(f.fakeUi.messages().size(), comes ? 0 : 1);
        if (endless) {
            // Given up while its bytes still came: 4 s of time-out and twice
            // the line time of the longest text reply at 9600 baud.
            const qint64 waited = f.clock.nowMs() - t0;
            // The endless reply is dropped at its bound of 4 s plus twice the 267 ms line time of
            // 256 bytes at 9600 baud. The extra 200 ms allows for the pump's steps.
            QVERIFY2(waited <= 4000 + 2 * 267 + 200, qPrintable(QString::number(waited)));
            // Pieces are still queued when the read gives up, which shows the bound ended the
            // read, not a silence.
            QVERIFY(f.serial->pendingPieces() > 0);
        }
    }

    void visaPausesAndWaitsOnTheClock()
    {
        LinkFixture f;
        f.useVisa();
        QVERIFY(f.connect());
        Qm4100Sim::Faults faults;
        faults.delayMs = 9000;
        f.sim.setFaults(faults);
        const qint64 t0 = f.clock.nowMs();
        QCOMPARE(QueryString(QStringLiteral(":TRIGGER:STATUS?")), QStringLiteral("RUN\n"));
        // The VISA read waits on the virtual clock until the reply is due, and a 9 s delay is
        // still within the 10 s read time-out.
        QCOMPARE(f.clock.nowMs() - t0, qint64(9000));
        QVERIFY(f.fakeUi.messages().isEmpty());
    }

    // Every failure row of the command channel and the VISA link, and the
    // serial port that cannot be opened, in both languages.
    void failureRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("connectedBefore");
        const struct {
            const char *name;
            Texts text;
            Texts title;
            bool connected;
        } rows[] = {
            {"serial write refused", {"The device refused the bytes", "The device refused the bytes"}, Rs232Send, true},
            {"visa write status", CannotConnect, DeviceSend, true},
            {"visa read time-out", ReadFailed, DeviceRead, true},
            {"visa read failure", ReadFailed, DeviceRead, true},
            {"visa waveform block read", ReadFailed, DeviceRead, true},
            {"visa setup block read", ReadFailed, DeviceRead, true},
            {"visa screen read", ReadFailed, DeviceRead, true},
            {"visa: no resource found", CannotConnect, DeviceInit, false},
            {"visa: open refused", CannotConnect, DeviceInit, false},
            {"serial: missing port", BadPort, Rs232Init, false},
        };
        // The row's position in the table becomes its number, which selects a case in the switch
        // of failureRows. Rows 0 and 9 are the serial ones.
        int i = 0;
        for (const auto &r : rows) {
            for (int lang : {0, 1})
                QTest::addRow("%s, lang %d", r.name, lang)
                    << i << lang << r.title.in(lang) << r.text.in(lang) << r.connected;
            ++i;
        }
    }
    void failureRows()
    {
        QFETCH(int, row);
        QFETCH(int, lang);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, connectedBefore);
        LinkFixture f(lang);
        // Rows 0 and 9 exercise the serial port; every other row goes over the first simulated USB
        // resource.
        if (row == 0 || row == 9)
            f.useSerial();
        else
            f.useVisa();
        if (connectedBefore)
            QVERIFY(f.connect());
        // Taken before the switch; the status fields set on it make the next open, write or read
        // on that resource report an error. Row 7 removes it instead.
        SimVisaBackend::Resource *res = f.backend->resource(QString::fromLatin1(SimUsb1));
        Qm4100Sim::Faults faults;
        QString reply = QStringLiteral("unchanged");
        switch (row) {
        case 0:
            f.serial->setFailOutput(true);
            reply = QueryString(QStringLiteral("*IDN?"));
            break;
        case 1:
            res->writeStatus = VI_ERROR_IO;
            reply = QueryString(QStringLiteral("*IDN?"));
            break;
        case 2: {
            faults.noReply = true;
            f.sim.setFaults(faults);
            const qint64 t0 = f.clock.nowMs();
            reply = QueryString(QStringLiteral("*IDN?"));
            // With no reply at all, a VISA query waits for the full 10 s read time-out before it
            // fails.
            QCOMPARE(f.clock.nowMs() - t0, qint64(10000));
            break;
        }
        case 3:
            res->readStatus = VI_ERROR_CONN_LOST;
            reply = QueryString(QStringLiteral("*IDN?"));
            break;
        case 4: {
            SendCommand(QStringLiteral(":WAVEFORM:DATA? CHANNEL1"));
            res->readStatus = VI_ERROR_IO;
            int n = 5;
            app().link.WorkPts[1] = 99;
            VisaReadWaveBlock(n, 601);
            // A failed waveform block read leaves the count and WorkPts[1] at their sentinel
            // values.
            QCOMPARE(n, 5);
            QCOMPARE(app().link.WorkPts[1], 99);
            reply = QString();
            break;
        }
        case 5:
            SendCommand(QStringLiteral(":SYSTEM:DATA?"));
            res->readStatus = VI_ERROR_TMO;
            VisaReadSystemData();
            reply = QString();
            break;
        case 6: {
            res->readStatus = VI_ERROR_IO;
            QByteArray screen;
            ReadScreenImage(screen);
            reply = QString();
            break;
        }
        case 7:
            f.backend->removeResource(QString::fromLatin1(SimUsb1));
            ConnectInstrument();
            reply = QString();
            break;
        case 8:
            res->openStatus = VI_ERROR_RSRC_BUSY;
            ConnectInstrument();
            reply = QString();
            break;
        case 9:
            app().link.ComPortNumber = 5; // the stand-in has port 1 only
            ConnectInstrument();
            reply = QString();
            break;
        }
        // Each failure case returns or leaves an empty reply.
        QCOMPARE(reply, QString());
        QCOMPARE(f.fakeUi.messages().size(), 1);
        const RecordedMessage &m = f.fakeUi.messages().first();
        QCOMPARE(m.icon, MsgIcon::Exclamation);
        QCOMPARE(m.buttons, MsgButtons::Ok);
        QCOMPARE(m.title, title);
        QCOMPARE(m.text, text);
        QCOMPARE(app().link.LinkConnected, qint16(0));
        QVERIFY(!linkIndicator().connectedLampOn());
        QVERIFY(linkIndicator().disconnectedLampOn());
        // Only rows that never connected check that the link was left unopened and that the failed
        // open sent no line.
        if (!connectedBefore) {
            QCOMPARE(app().link.LinkOpened, qint16(0));
            QVERIFY(f.lines().isEmpty()); // an open that fails sends no line
        }
        // From now on nothing is written and nothing is shown.
        f.sim.clearLog();
        const int outputs = int(f.serial->outputs().size());
        SendCommand(QStringLiteral(":RUN"));
        QCOMPARE(QueryString(QStringLiteral("*IDN?")), QString());
        QVERIFY(f.lines().isEmpty());
        QCOMPARE(int(f.serial->outputs().size()), outputs);
        QCOMPARE(f.fakeUi.messages().size(), 1);
    }

    // A VISA reply longer than 256 bytes whose end comes is no failure of the
    // link: it is read to its end and handed on as the 256 bytes the read
    // held, which the reply judge refuses; nothing is said, the link stays,
    // and the next query gets its own reply.
    void aVisaReplyOver256BytesKeepsTheLink()
    {
        LinkFixture f(1);
        f.useVisa();
        QVERIFY(f.connect());
        Qm4100Sim::Faults faults;
        faults.longText = true;
        f.sim.setFaults(faults);
        const QString reply = QueryString(QStringLiteral("*IDN?"));
        // The over-long reply is cut to VisaLineMax characters, so its LF is lost.
        QCOMPARE(reply.size(), qsizetype(VisaLineMax));
        QVERIFY(!reply.contains(QLatin1Char('\n')));
        // The reply judge rejects the cut reply. This is the only sign of the fault, because the
        // link reports nothing.
        QVERIFY(!ReplyValidFor(u"*IDN?", reply));
        QVERIFY(f.fakeUi.messages().isEmpty());
        // The connected state stays -1, so a read that overflowed but ended is not a link failure.
        QCOMPARE(app().link.LinkConnected, qint16(-1));
        f.sim.clearFaults();
        QVERIFY(ReplyValidFor(u"*IDN?", QueryString(QStringLiteral("*IDN?"))));
        QVERIFY(f.fakeUi.messages().isEmpty());
    }

    void serialWriteFailureTakesNoPacing()
    {
        LinkFixture f;
        f.useSerial();
        QVERIFY(f.connect());
        f.serial->setFailOutput(true);
        const qint64 t0 = f.clock.nowMs();
        SendCommand(QStringLiteral(":CHANNEL1:SCALE 1V"));
        // Only the 100 ms pause passes; no pacing is added for a write that failed.
        QCOMPARE(f.clock.nowMs() - t0, qint64(100));
    }

    void lampsSignalEveryChange()
    {
        LinkFixture f;
        f.useVisa();
        QSignalSpy spy(&linkIndicator(), &LinkIndicator::lampsChanged);
        QVERIFY(f.connect());
        // One signal per change of the lamps: true when the link comes up.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.last().at(0).toBool(), true);
        QVERIFY(linkIndicator().connectedLampOn());
        QVERIFY(!linkIndicator().disconnectedLampOn());
        f.backend->resource(QString::fromLatin1(SimUsb1))->readStatus = VI_ERROR_IO;
        QueryString(QStringLiteral("*IDN?"));
        // The failed read switches the lamps, and the signal fires a second time with false.
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.last().at(0).toBool(), false);
        QVERIFY(!linkIndicator().connectedLampOn());
        QVERIFY(linkIndicator().disconnectedLampOn());
    }
};

QTEST_MAIN(TestCmdChannel)
#include "tst_cmdchannel.moc"
