// A reply given up is finished the same way on every link: the serial-port
// control, a VISA serial resource (over a pseudo-terminal) and a USB-TMC
// session (over the stand-in device). Each runs the same table: a text reply
// and a block (with LF bytes inside) given up by their time-out or by a Stop,
// a second Stop while the given-up reply is awaited, a query kept from going
// out, and a block query kept back by a second Stop while the reply given up
// comes meanwhile (a line that did not go out is owed nothing: its read takes
// none of the bytes owed to the reply given up). After the give-up, the next
// query gets its own reply, promptly.
//
// On both serial links, the bound of a reply's wait from the table of reply
// sizes: a text reply whose bytes keep coming is given up at its time-out and
// twice 256 bytes' time on the line, at 9600 and at 300 baud; one that ends
// within it is kept; one longer than 256 bytes whose LF comes within it is an
// invalid reply (the link kept), one whose LF does not loses the link. A block
// stopped before its first byte is finished within the same bound, its bytes
// coming at the line's rate, at 300, 2400 and 9600 baud.
//
// On all three links, a reply of 257, 300 or 4,000 bytes to a text query (a
// valid value, a CR after it or not, padded with blanks to its LF): refused by
// the reply judge, by the name of its setting, the link kept, and the next
// query gets its own reply; one of 256 bytes, the longest text reply, is
// taken. A block of another size than asked, whole within its bound: refused
// by the name of its block, the link kept, nothing of it taken for the next
// reply.
//
// The instrument is the test's own, on each road's framing: the reply given
// up comes late, in three chunks (one message on USB-TMC), so that a link that
// takes the reply to be over too soon hands its rest to the next query.
#include "app/appstate.h"
#include "link/link.h"
#include "platform/clock.h"
#include "platform/exchange.h"
#include "platform/pump.h"
#include "platform/visa/usbtmc.h"
#include "platform/replysizes.h"
#include "platform/visa/visa.h"
#include "support/scriptedui.h"
#include "texts/loadlanguage.h"
#include "transfer/askreply.h"
#include "values/replycheck.h"
#include "values/replynames.h"

#include "support/pty.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// The serial-port control's stand-in: lines out, bytes in as receive events.
class PortStandIn final : public CommPort {
public:
    bool setSettings(const QString &) override { return true; }
    bool setCommPort(int) override { return true; }
    bool setPortOpen(bool open) override
    {
        open_ = open;
        return true;
    }
    bool portOpen() const override { return open_; }
    void setInputLen(int) override {}
    bool setOutput(const QByteArray &bytes) override
    {
        out.append(bytes);
        return true;
    }
    QByteArray input() override { return std::exchange(in, QByteArray()); }
    QString errorString() const override { return QString(); }

    QByteArray out;
    QByteArray in;

private:
    bool open_ = true;
};

// One road to the instrument.
struct Road {
    virtual ~Road() = default;
    // Bytes the program wrote since the last call.
    virtual QByteArray written() = 0;
    virtual void send(const QByteArray &bytes) = 0;
    virtual QByteArray frameBlock(const QByteArray &payload) const { return payload; }
    // Whether the road carries messages (a reply comes whole) or a stream.
    virtual bool messages() const { return false; }
    // The program's block read after the block query went out: true when the
    // block came.
    virtual bool readBlock(int count) = 0;
    virtual int textTimeoutMs() const { return int(VisaTimeoutMs); }
    virtual int blockTimeoutMs() const { return int(VisaTimeoutMs); }
    // How long after it was asked a text reply stopped at once is owed at the
    // most (its read begins after the line's pause): the bound of its wait,
    // at 9600 baud on the serial links.
    virtual int stoppedTextOwedMs() const { return int(VisaTimeoutMs) + 500; }
    // From the moment the instrument hears a block query (a line of len
    // characters) to the start of the program's wait for the block.
    virtual int blockWaitLeadMs(int) const { return VisaCommandPauseMs; }
    // How much earlier than the start of the program's wait for a reply the
    // instrument may hear its query, at the most.
    virtual int heardBeforeWaitMs(bool /*block*/) const { return 0; }
};

struct SerialRoad final : Road {
    PortStandIn port;
    SerialRoad()
    {
        setCommControl(&port);
        app().link.IoType = IoTypeSerial;
    }
    ~SerialRoad() override { setCommControl(nullptr); }
    QByteArray written() override { return std::exchange(port.out, QByteArray()); }
    void send(const QByteArray &bytes) override
    {
        port.in.append(bytes);
        emit port.OnComm(CommPort::ReceiveEvent);
    }
    QByteArray frameBlock(const QByteArray &payload) const override
    {
        const quint32 n = quint32(payload.size());
        QByteArray prefix;
        for (int i = 0; i < 4; ++i)
            prefix.append(char((n >> (8 * i)) & 0xFF));
        return prefix + payload;
    }
    bool readBlock(int count) override
    {
        return ComWaitBlock() && app().link.RxCount == double(count);
    }
    int textTimeoutMs() const override { return TextReplyTicks * 100; }
    int blockTimeoutMs() const override { return BlockReplyTicks * 100; }
    int stoppedTextOwedMs() const override
    {
        return int(replyBoundMs(ReplyShape::line(), TextReplyTicks * 100, 9600)) + 500;
    }
    // The stand-in hears the line as it is written: its pacing and the
    // command's pause follow.
    int blockWaitLeadMs(int len) const override
    {
        return ComPacingMs(app().link.BaudRateText, len) + SerialCommandPauseMs;
    }
};

bool visaReadBlock(int count, int want)
{
    int n = -1;
    VisaReadWaveBlock(n, count);
    return !exchangeFailed() && n == want;
}

struct AsrlRoad final : Road {
    Pty pty;
    ViSession rm = VI_NULL;
    AsrlRoad()
    {
        resetVisa();
        unregisterVisaBackend(QStringLiteral("usbtmc"));
        viOpenDefaultRM(&rm);
        LinkState &l = app().link;
        l.IoType = 0;
        l.VisaInterfaceType = 0;
        const QByteArray name = "ASRL" + pty.slave.toLocal8Bit() + "::INSTR";
        viOpen(rm, name.constData(), VI_NULL, 0, &l.VisaSession);
        viSetAttribute(l.VisaSession, VI_ATTR_TMO_VALUE, VisaTimeoutMs);
    }
    ~AsrlRoad() override { resetVisa(); }
    QByteArray written() override { return pty.take(); }
    void send(const QByteArray &bytes) override { pty.send(bytes); }
    // The block's last byte is its LF, which is not a point.
    bool readBlock(int count) override { return visaReadBlock(count, count - 1); }
    int stoppedTextOwedMs() const override
    {
        return int(replyBoundMs(ReplyShape::line(), VisaTimeoutMs, 9600)) + 500;
    }
};

struct UsbtmcRoad final : Road {
    QTemporaryDir dir;
    int peer = -1;
    ViSession rm = VI_NULL;
    UsbtmcRoad()
    {
        makeSysfs();
        resetVisa();
        unregisterVisaBackend(QStringLiteral("asrl"));
        registerVisaBackend(std::make_shared<UsbtmcBackend>(dir.filePath(QStringLiteral("sys")),
                                                            dir.filePath(QStringLiteral("dev")),
                                                            [this](const QString &) { return openDevice(); }));
        viOpenDefaultRM(&rm);
        LinkState &l = app().link;
        l.IoType = 0;
        l.VisaInterfaceType = 1;
        viOpen(rm, "USB0::0xFFFF::0x4100::SN000001::INSTR", VI_NULL, 0, &l.VisaSession);
        viSetAttribute(l.VisaSession, VI_ATTR_TMO_VALUE, VisaTimeoutMs);
    }
    ~UsbtmcRoad() override
    {
        resetVisa();
        if (peer >= 0)
            ::close(peer);
    }
    QByteArray written() override
    {
        QByteArray got;
        char buf[8192];
        for (ssize_t n; (n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT)) > 0;)
            got.append(buf, n);
        return got;
    }
    void send(const QByteArray &bytes) override
    {
        ::send(peer, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    }
    bool messages() const override { return true; }
    // The session's thread may write a query, and the instrument hear it,
    // before the write's wait has ended; a block's read begins after the
    // command's pause.
    int heardBeforeWaitMs(bool block) const override { return block ? VisaCommandPauseMs : 0; }
    bool readBlock(int count) override { return visaReadBlock(count, count); }

private:
    int openDevice()
    {
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
            return -1;
        peer = sv[1];
        return sv[0];
    }
    static void writeText(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }
    void makeSysfs()
    {
        const QString sys = dir.filePath(QStringLiteral("sys"));
        const QString usbDir = sys + QStringLiteral("/devices/pci0000:00/usb1/1-1");
        const QString ifDir = usbDir + QStringLiteral("/1-1:1.0");
        const QString nodeDir = ifDir + QStringLiteral("/usbmisc/usbtmc0");
        QDir().mkpath(nodeDir);
        QDir().mkpath(sys + QStringLiteral("/class/usbmisc"));
        QDir().mkpath(dir.filePath(QStringLiteral("dev")));
        writeText(usbDir + QStringLiteral("/idVendor"), "ffff\n");
        writeText(usbDir + QStringLiteral("/idProduct"), "4100\n");
        writeText(usbDir + QStringLiteral("/serial"), "SN000001\n");
        writeText(ifDir + QStringLiteral("/bInterfaceNumber"), "00\n");
        QFile::link(QStringLiteral("../.."), nodeDir + QStringLiteral("/device"));
        QFile::link(nodeDir, sys + QStringLiteral("/class/usbmisc/usbtmc0"));
    }
};

// A waveform block: 601 bytes, LF bytes among them (in every third), the
// last one an LF as a VISA serial resource sends it.
QByteArray wavePayload()
{
    QByteArray b;
    for (int i = 0; i < 600; ++i)
        b.append(char(i % 23 == 5 ? 0x0A : (i * 37) & 0xFF));
    b.append('\n');
    return b;
}

constexpr int BlockCount = 601;
constexpr int ReplyGapMs = 600; // between the chunks of a late reply
// A reply that comes after its time-out: its first chunk this long after it,
// and its chunks this far apart, so that it ends well within the bound of its
// wait at 9600 baud (the time-out and twice its longest size's line time: 534
// ms more for a text reply; a wait on a pseudo-terminal moves the virtual
// clock on in steps of up to 250 ms).
constexpr int LateAfterTimeOutMs = 50;
constexpr int LateGapMs = 50;

// A reply without its line ends.
QString chop(QString s)
{
    while (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    return s;
}

} // namespace

class TestOwedReply : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        resetApp();
        setAppClock(&clock_);
        ui_.clear();
        setUi(&ui_);
    }
    void cleanup()
    {
        setPump({});
        road_.reset();
        resetVisa();
        setUi(nullptr);
        setAppClock(nullptr);
        resetApp();
    }

    void theNextQueryGetsItsOwnReply_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("reply"); // "text" or "block"
        QTest::addColumn<QString>("givenUp"); // "time-out", "stop", "second stop", "never out", "kept back"
        for (const char *link : {"serial control", "visa serial", "usbtmc"}) {
            const auto row = [link](const char *reply, const char *how) {
                QTest::addRow("%s: %s given up by %s", link, reply, how)
                    << QString::fromLatin1(link) << QString::fromLatin1(reply) << QString::fromLatin1(how);
            };
            row("text", "time-out");
            row("text", "stop");
            row("block", "time-out");
            row("block", "stop");
            row("text", "second stop");
            row("block", "never out");
            row("text", "kept back");
        }
    }
    void theNextQueryGetsItsOwnReply()
    {
        QFETCH(QString, link);
        QFETCH(QString, reply);
        QFETCH(QString, givenUp);
        Road &road = openRoad(link);
        LinkState &l = app().link;
        l.LinkConnected = -1;

        const bool block = reply == QLatin1String("block");
        const bool byTimeOut = givenUp == QLatin1String("time-out");
        const QByteArray late =
            block ? road.frameBlock(wavePayload()) : QByteArray("A-LATE-REPLY\n");
        // The late reply: nothing within the time-out (counted from the
        // latest moment the program's wait may begin), or its first chunk
        // before a Stop at 300 ms; the rest later.
        const int timeOut = block ? road.blockTimeoutMs() : road.textTimeoutMs();
        const qint64 firstAfter = byTimeOut ? road.heardBeforeWaitMs(block) + timeOut + LateAfterTimeOutMs : 100;
        const int gap = byTimeOut ? LateGapMs : ReplyGapMs;
        const qint64 lastAfter = firstAfter + 2 * gap;
        const bool answersA = byTimeOut || givenUp == QLatin1String("stop");
        // The block query kept back by a second Stop, while the text reply
        // the first Stop gave up is still owed; that reply comes with the
        // second Stop, in one piece, before the block's read.
        const bool keptBack = givenUp == QLatin1String("kept back");

        struct Heard {
            QByteArray line;
            qint64 atMs;
        };
        QList<Heard> heard;
        struct Due {
            qint64 atMs;
            QByteArray bytes;
        };
        QList<Due> due;
        QByteArray partial;
        qint64 stopAt = -1;
        // A Stop due this long after the query is heard (-1: none): it lands
        // while the reply is awaited, however long the link took to write
        // the query (on USB-TMC its own thread writes it, at a loaded
        // machine's pace, while the clock moves on).
        qint64 stopAfterQueryMs = -1;
        qint64 lateEndsAt = -1;
        bool secondStop = false;
        setPump([&] {
            handlePendingEvents();
            partial += road.written();
            for (qsizetype lf; (lf = partial.indexOf('\n')) >= 0;) {
                const QByteArray line = partial.left(lf);
                partial.remove(0, lf + 1);
                const qint64 now = clock_.nowMs();
                heard << Heard{line, now};
                if (stopAfterQueryMs >= 0) {
                    stopAt = now + stopAfterQueryMs;
                    stopAfterQueryMs = -1;
                }
                if ((line == "A?" || line == ":WAVEFORM:DATA? CHANNEL1") && answersA) {
                    // In three chunks, ReplyGapMs apart (one message on
                    // USB-TMC, when the last chunk would come).
                    const qsizetype third = road.messages() ? 0 : late.size() / 3;
                    if (third > 0) {
                        due << Due{now + firstAfter, late.left(third)};
                        due << Due{now + firstAfter + gap, late.mid(third, third)};
                    }
                    due << Due{now + lastAfter, late.mid(2 * third)};
                    lateEndsAt = now + lastAfter;
                } else if (line == "B?" || line == "C?") {
                    due << Due{now + 50, line.left(1) + "-REPLY\n"};
                }
            }
            while (!due.isEmpty() && due.first().atMs <= clock_.nowMs())
                road.send(due.takeFirst().bytes);
            if (stopAt >= 0 && clock_.nowMs() >= stopAt) {
                stopAt = -1;
                abandonExchange();
                if (keptBack && secondStop) {
                    lateEndsAt = clock_.nowMs();
                    road.send(late);
                }
            }
            clock_.advance(10);
        });
        const auto linesHeard = [&heard] {
            QList<QByteArray> out;
            for (const Heard &h : heard)
                out << h.line;
            return out;
        };
        const auto ask = [&](bool asBlock) {
            const LinkExchange exchange;
            if (!asBlock)
                return !QueryString(QStringLiteral("A?")).isEmpty();
            SendCommand(QStringLiteral(":WAVEFORM:DATA? CHANNEL1"));
            return road.readBlock(BlockCount);
        };

        const qint64 asked = clock_.nowMs();
        if (givenUp == QLatin1String("never out")) {
            // A Stop before the query: it never goes out, and nothing is owed.
            {
                const LinkExchange exchange;
                abandonExchange();
                QVERIFY(!ask(block));
            }
            QVERIFY(heard.isEmpty());
        } else {
            if (!byTimeOut)
                stopAfterQueryMs = 300;
            QVERIFY(!ask(block));
            QVERIFY(linesHeard().size() == 1);
            if (byTimeOut) {
                // The time-out is a failed exchange: the link is lost and the
                // user told. A Connect (its identity query is the next one)
                // stands here.
                QVERIFY(!l.LinkConnected);
                QCOMPARE(ui_.messages().size(), 1);
                ui_.clear();
                l.LinkConnected = -1;
            }
        }
        QVERIFY(ui_.messages().isEmpty());
        QVERIFY(l.LinkConnected);

        if (givenUp == QLatin1String("second stop")) {
            // A Stop while the next query waits for the reply given up: that
            // query never goes out, and is owed nothing.
            stopAt = clock_.nowMs() + 2000;
            QCOMPARE(QueryString(QStringLiteral("B?")), QString());
            QCOMPARE(linesHeard(), QList<QByteArray>({"A?"}));
        }
        if (keptBack) {
            // A Stop while the block query waits for the reply given up (a
            // USB-TMC write waits for it half a second at the most): the
            // query never goes out, and its read, after the command's pause
            // in which the reply given up comes, takes none of it.
            secondStop = true;
            stopAt = clock_.nowMs() + 200;
            {
                const LinkExchange exchange;
                SendCommand(QStringLiteral(":WAVEFORM:DATA? CHANNEL1"));
                QVERIFY(!road.readBlock(BlockCount));
            }
            QCOMPARE(linesHeard(), QList<QByteArray>({"A?"}));
        }

        const QByteArray next = givenUp == QLatin1String("second stop") || keptBack ? "C" : "B";
        const qint64 nextAsked = clock_.nowMs();
        QCOMPARE(chop(QueryString(QString::fromLatin1(next + "?"))), QString::fromLatin1(next + "-REPLY"));
        QVERIFY(ui_.messages().isEmpty());
        QVERIFY(l.LinkConnected);
        QCOMPARE(linesHeard().last(), next + "?");
        const qint64 nextOut = heard.last().atMs;
        if (lateEndsAt >= 0) {
            // Once the reply given up has ended, and soon after.
            QVERIFY2(nextOut >= lateEndsAt && nextOut <= lateEndsAt + 1000,
                     qPrintable(QStringLiteral("%1 %2").arg(nextOut).arg(lateEndsAt)));
        } else if (givenUp == QLatin1String("second stop")) {
            // The reply of the first query is owed no longer than it would
            // have been awaited; the second one's is not owed at all.
            QVERIFY2(nextOut - asked <= road.stoppedTextOwedMs(),
                     qPrintable(QString::number(nextOut - asked)));
        } else {
            QVERIFY2(nextOut - nextAsked <= 1000, qPrintable(QString::number(nextOut - nextAsked)));
        }
    }

    void aReplyIsBoundedByTheTable_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("reply"); // "endless", "within", "too long", "too long, no end"
        QTest::addColumn<qint64>("boundMs");
        for (const char *link : {"serial control", "visa serial"}) {
            const qint64 timeOut = QByteArray(link) == "serial control" ? TextReplyTicks * 100 : qint64(VisaTimeoutMs);
            // The line time of 256 bytes, ten bits each: 267 ms at 9600 baud,
            // 8534 ms at 300.
            for (const auto &[baud, lineMs] : {std::pair{9600, 267}, std::pair{300, 8534}}) {
                for (const char *reply : {"endless", "within", "too long", "too long, no end"})
                    QTest::addRow("%s at %d baud: %s", link, baud, reply)
                        << QString::fromLatin1(link) << baud << QString::fromLatin1(reply) << timeOut + 2 * lineMs;
            }
        }
    }
    void aReplyIsBoundedByTheTable()
    {
        QFETCH(QString, link);
        QFETCH(int, baud);
        QFETCH(QString, reply);
        QFETCH(qint64, boundMs);
        app().texts.LanguageIndex = 1;
        ApplyLanguage(1);
        LinkState &l = app().link;
        l.BaudRateText = QString::number(baud);
        if (link == QLatin1String("serial control")) {
            road_ = std::make_unique<SerialRoad>();
        } else {
            road_ = std::make_unique<AsrlRoad>();
            QCOMPARE(viSetAttribute(l.VisaSession, VI_ATTR_ASRL_BAUD, ViAttrState(baud)), VI_SUCCESS);
        }
        Road &road = *road_;
        l.LinkConnected = -1;

        // The reply to "A?": bytes 3 s apart, each within the time-out of the
        // one before. Without end (it would end after a minute, so that a wait
        // with no bound still ends), or ending 0.4 s before the bound with
        // its LF; or a line of 300 bytes, its LF half a second after them, or
        // its bytes coming on, 3 s apart, its LF only after the bound.
        // "B?" is answered a second after it is heard.
        struct Due {
            qint64 atMs;
            QByteArray bytes;
        };
        QList<Due> due;
        QByteArray partial;
        qint64 askedAt = -1;
        qint64 bOut = -1;
        QByteArray expected;
        setPump([&] {
            handlePendingEvents();
            partial += road.written();
            for (qsizetype lf; (lf = partial.indexOf('\n')) >= 0;) {
                const QByteArray line = partial.left(lf);
                partial.remove(0, lf + 1);
                const qint64 now = clock_.nowMs();
                if (line == "A?") {
                    askedAt = now;
                    if (reply == QLatin1String("too long")) {
                        due << Due{now + 500, QByteArray(150, 'y')} << Due{now + 1000, QByteArray(150, 'y')}
                            << Due{now + 1500, "\n"};
                    } else if (reply == QLatin1String("too long, no end")) {
                        due << Due{now + 500, QByteArray(300, 'y')};
                        for (qint64 at = 3500; at < boundMs + 3000; at += 3000)
                            due << Due{now + at, "y"};
                        due << Due{now + boundMs + 3000, "\n"};
                    } else {
                        const qint64 end = reply == QLatin1String("endless") ? 60000 : boundMs - 400;
                        qint64 at = 3000;
                        for (; at < end; at += 3000) {
                            due << Due{now + at, "x"};
                            expected += 'x';
                        }
                        due << Due{now + end, "\n"};
                    }
                } else if (line == "B?") {
                    bOut = now;
                    due << Due{now + 1000, "B-REPLY\n"};
                }
            }
            while (!due.isEmpty() && due.first().atMs <= clock_.nowMs())
                road.send(due.takeFirst().bytes);
            clock_.advance(10);
        });

        const QString got = chop(QueryString(QStringLiteral("A?")));
        // From the line's arrival (the serial control's stand-in hears it
        // once its pacing is over, when the wait begins).
        const qint64 waited = clock_.nowMs() - askedAt;
        if (reply == QLatin1String("within")) {
            QCOMPARE(got, QString::fromLatin1(expected));
            QVERIFY(ui_.messages().isEmpty());
            QVERIFY(l.LinkConnected);
            return;
        }
        if (reply == QLatin1String("too long")) {
            // Its LF came within the bound: a reply, handed on as its first
            // 256 bytes without a line end, which no form of the reply judge
            // takes; the link stays, and nothing is said by the link. The
            // next query gets its own reply.
            QCOMPARE(got, QString(LongestTextReply, QLatin1Char('y')));
            QVERIFY2(waited >= 1500 && waited < 2000, qPrintable(QString::number(waited)));
            QVERIFY(ui_.messages().isEmpty());
            QVERIFY(l.LinkConnected);
            QCOMPARE(chop(QueryString(QStringLiteral("B?"))), QStringLiteral("B-REPLY"));
            QVERIFY(bOut >= askedAt + 1500);
            QVERIFY(ui_.messages().isEmpty());
            return;
        }
        // Given up: a failed exchange, the link lost and the user told.
        QCOMPARE(got, QString());
        QCOMPARE(ui_.messages().size(), 1);
        QCOMPARE(ui_.messages().first().text, QStringLiteral("Can't Read data from Device!"));
        QVERIFY(!l.LinkConnected);
        // At the bound, while its bytes still came (a line longer than the
        // longest text reply among them: only one whose end does not come
        // within the bound loses the link).
        QVERIFY2(waited >= boundMs - 100 && waited <= boundMs + 300, qPrintable(QString::number(waited)));
    }

    // A Stop 100 ms into the wait of a waveform block, before its first byte:
    // the block may still come whole, its first byte up to its time-out
    // after the wait began and its bytes at the line's rate (ten bits a
    // byte), and it is finished before the next query goes out, within the
    // bound of its wait. The text query after it gets its own reply, none of
    // the block's bytes.
    void aBlockStoppedBeforeItsFirstByteIsFinished_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("firstByteMs"); // after the wait began
        for (const char *link : {"serial control", "visa serial"}) {
            for (const char *source : {"CHANNEL1", "DIGITAL"}) {
                for (int baud : {300, 2400, 9600}) {
                    QTest::addRow("%s, %s at %d baud, its first byte soon", link, source, baud)
                        << QString::fromLatin1(link) << QString::fromLatin1(source) << baud << 1000;
                    QTest::addRow("%s, %s at %d baud, its first byte late", link, source, baud)
                        << QString::fromLatin1(link) << QString::fromLatin1(source) << baud << 9900;
                }
            }
        }
    }
    void aBlockStoppedBeforeItsFirstByteIsFinished()
    {
        QFETCH(QString, link);
        QFETCH(QString, source);
        QFETCH(int, baud);
        QFETCH(int, firstByteMs);
        LinkState &l = app().link;
        l.BaudRateText = QString::number(baud);
        const bool serialControl = link == QLatin1String("serial control");
        if (serialControl) {
            road_ = std::make_unique<SerialRoad>();
        } else {
            road_ = std::make_unique<AsrlRoad>();
            QCOMPARE(viSetAttribute(l.VisaSession, VI_ATTR_ASRL_BAUD, ViAttrState(baud)), VI_SUCCESS);
        }
        Road &road = *road_;
        l.LinkConnected = -1;
        const QByteArray query = ":WAVEFORM:DATA? " + source.toLatin1();
        const int count = source == QLatin1String("DIGITAL") ? 1201 : 601;
        // Levels as the instrument sends them (no LF among them), the VISA
        // serial block's last byte its LF.
        QByteArray payload;
        for (int i = 0; i < count; ++i)
            payload.append(char(25 + (i * 7) % 200));
        if (!serialControl)
            payload.back() = '\n';
        const QByteArray block = road.frameBlock(payload);

        // The instrument sends one thing at a time: the block at the line's
        // rate, then the reply to "A?".
        QByteArray partial;
        qint64 stopAt = -1;
        qint64 blockFrom = -1;
        qint64 blockEnd = -1;
        qsizetype sent = 0;
        qint64 aOut = -1;
        QList<QByteArray> heard;
        const double msPerByte = 10000.0 / baud;
        setPump([&] {
            handlePendingEvents();
            partial += road.written();
            for (qsizetype lf; (lf = partial.indexOf('\n')) >= 0;) {
                const QByteArray line = partial.left(lf);
                partial.remove(0, lf + 1);
                heard << line;
                const qint64 now = clock_.nowMs();
                if (line == query) {
                    const qint64 waitFrom = now + road.blockWaitLeadMs(int(query.size()));
                    stopAt = waitFrom + 100;
                    blockFrom = waitFrom + firstByteMs;
                    blockEnd = blockFrom + qint64(std::ceil(block.size() * msPerByte));
                } else if (line == "A?") {
                    aOut = now;
                }
            }
            const qint64 now = clock_.nowMs();
            if (blockFrom >= 0 && now >= blockFrom && sent < block.size()) {
                const qsizetype due =
                    std::min<qsizetype>(block.size(), qsizetype(std::floor((now - blockFrom) / msPerByte)) + 1);
                if (due > sent) {
                    road.send(block.mid(sent, due - sent));
                    sent = due;
                }
            }
            if (aOut >= 0 && sent == block.size() && now >= std::max(aOut, blockEnd) + 50) {
                road.send("A-REPLY\n");
                aOut = -1;
            }
            if (stopAt >= 0 && now >= stopAt) {
                stopAt = -1;
                abandonExchange();
            }
            clock_.advance(10);
        });

        {
            const LinkExchange exchange;
            SendCommand(QString::fromLatin1(query));
            QVERIFY(!road.readBlock(count));
        }
        QCOMPARE(sent, qsizetype(0)); // stopped before its first byte
        QVERIFY(ui_.messages().isEmpty());
        QVERIFY(l.LinkConnected);

        QCOMPARE(chop(QueryString(QStringLiteral("A?"))), QStringLiteral("A-REPLY"));
        QVERIFY(ui_.messages().isEmpty());
        QVERIFY(l.LinkConnected);
        QCOMPARE(heard, (QList<QByteArray>{query, "A?"}));
        // The query went out once the block had ended, and soon after.
        QCOMPARE(sent, block.size());
        QVERIFY(clock_.nowMs() >= blockEnd);
    }

    // A reply longer than the longest text reply (a valid value padded with
    // blanks, so that only its length makes it invalid; behind a CR too, which
    // ends the value a reader takes), whose end comes at once: the reader that
    // asked refuses it by the name of its setting, as every invalid reply, the
    // link says nothing and stays up, and the next query gets its own reply.
    // At the edge: 256 bytes with the LF (the longest text reply) is a reply
    // taken, 257 is refused.
    void anOverlongReplyIsRefusedByName_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("cr");
        for (const char *link : {"serial control", "visa serial", "usbtmc"}) {
            for (int size : {300, 4000})
                QTest::addRow("%s, %d bytes", link, size) << QString::fromLatin1(link) << size << false;
            for (int size : {256, 257})
                for (const bool cr : {true, false})
                    QTest::addRow("%s, %d bytes%s", link, size, cr ? ", CR after the value" : "")
                        << QString::fromLatin1(link) << size << cr;
        }
    }
    void anOverlongReplyIsRefusedByName()
    {
        QFETCH(QString, link);
        QFETCH(int, size);
        QFETCH(bool, cr);
        app().texts.LanguageIndex = 1;
        ApplyLanguage(1);
        Road &road = openRoad(link);
        LinkState &l = app().link;
        l.LinkConnected = -1;
        const QByteArray query = ":CHANNEL1:SCALE?";
        QByteArray longReply = cr ? "1.000e+00\r" : "1.000e+00";
        longReply += QByteArray(size - 1 - longReply.size(), ' ');
        longReply += '\n';
        QCOMPARE(longReply.size(), size);
        const bool taken = size <= LongestTextReply;

        struct Due {
            qint64 atMs;
            QByteArray bytes;
        };
        QList<Due> due;
        QByteArray partial;
        setPump([&] {
            handlePendingEvents();
            partial += road.written();
            for (qsizetype lf; (lf = partial.indexOf('\n')) >= 0;) {
                const QByteArray line = partial.left(lf);
                partial.remove(0, lf + 1);
                const qint64 now = clock_.nowMs();
                if (line == query) {
                    // In pieces of at most 1000 bytes, 100 ms apart (one
                    // message on USB-TMC).
                    const qsizetype piece = road.messages() ? longReply.size() : 1000;
                    for (qsizetype i = 0; i < longReply.size(); i += piece)
                        due << Due{now + 50 + 100 * (i / piece), longReply.mid(i, piece)};
                } else if (line == "B?") {
                    due << Due{now + 50, "B-REPLY\n"};
                }
            }
            while (!due.isEmpty() && due.first().atMs <= clock_.nowMs())
                road.send(due.takeFirst().bytes);
            clock_.advance(10);
        });

        QString name;
        {
            const LinkExchange exchange;
            const auto got = AskReply(QString::fromLatin1(query));
            QCOMPARE(got.has_value(), taken);
            if (taken)
                QCOMPARE(got->trimmed(), QStringLiteral("1.000e+00"));
            name = exchangeInvalidReply();
        }
        if (taken) {
            QVERIFY2(name.isEmpty(), qPrintable(name));
        } else {
            QCOMPARE(name, ReplyName(u":CHANNEL1:SCALE?"));
            QVERIFY(!name.isEmpty());
        }
        QVERIFY2(ui_.messages().isEmpty(), qPrintable(ui_.messages().value(0).text));
        QVERIFY(l.LinkConnected);
        // Nothing of it is left for the next query.
        QCOMPARE(chop(QueryString(QStringLiteral("B?"))), QStringLiteral("B-REPLY"));
        QVERIFY(ui_.messages().isEmpty());
        QVERIFY(l.LinkConnected);
    }

    // A block of another size than the one asked (":WAVEFORM:DATA? CHANNEL1"
    // asks 601 bytes), shorter or longer, whose end comes within its bound,
    // its bytes at the line's rate (LF bytes among them; on the serial
    // control after a length prefix that says its size; over USB-TMC one
    // message): every road reads it to its end, refuses it by the name of
    // its block, says nothing and keeps the link, and the next query gets
    // its own reply. One of its size is read. One whose bytes keep coming
    // past its bound (20,000 bytes at 9600 baud), or a short one on a VISA
    // serial resource that stops without its LF, has no end: the link is
    // lost and the user told once.
    void aBlockOfAnotherSizeIsFinishedAndRefusedByName_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("endsInLf");
        QTest::addColumn<QString>("outcome"); // "read", "refused", "lost"
        for (const char *link : {"serial control", "visa serial", "usbtmc"}) {
            const auto row = [link](int size, bool lf, const char *outcome) {
                QTest::addRow("%s, %d bytes%s", link, size, lf ? "" : " without its LF")
                    << QString::fromLatin1(link) << size << lf << QString::fromLatin1(outcome);
            };
            row(601, true, "read");
            row(500, true, "refused");
            row(611, true, "refused");
            row(2000, true, "refused");
            if (QByteArray(link) != "usbtmc")
                row(20000, true, "lost");
        }
        QTest::newRow("visa serial, 500 bytes without its LF") << QStringLiteral("visa serial") << 500 << false
                                                                << QStringLiteral("lost");
    }
    void aBlockOfAnotherSizeIsFinishedAndRefusedByName()
    {
        QFETCH(QString, link);
        QFETCH(int, size);
        QFETCH(bool, endsInLf);
        QFETCH(QString, outcome);
        app().texts.LanguageIndex = 1;
        ApplyLanguage(1);
        Road &road = openRoad(link);
        LinkState &l = app().link;
        l.LinkConnected = -1;
        const QByteArray query = ":WAVEFORM:DATA? CHANNEL1";
        QByteArray payload;
        for (int i = 0; i < size; ++i)
            payload.append(char(i % 23 == 5 ? 0x0A : 25 + (i * 37) % 200));
        payload.back() = endsInLf ? '\n' : char(0x55);
        const QByteArray block = road.frameBlock(payload);

        // The block at 9600 baud's rate (one message on USB-TMC), then the
        // reply to "B?".
        const double msPerByte = 10000.0 / 9600;
        QByteArray partial;
        qint64 blockFrom = -1;
        qsizetype sent = 0;
        qint64 bOut = -1;
        setPump([&] {
            handlePendingEvents();
            partial += road.written();
            for (qsizetype lf; (lf = partial.indexOf('\n')) >= 0;) {
                const QByteArray line = partial.left(lf);
                partial.remove(0, lf + 1);
                if (line == query)
                    blockFrom = clock_.nowMs() + 50;
                else if (line == "B?")
                    bOut = clock_.nowMs();
            }
            const qint64 now = clock_.nowMs();
            if (blockFrom >= 0 && now >= blockFrom && sent < block.size()) {
                const qsizetype due = road.messages()
                    ? block.size()
                    : std::min<qsizetype>(block.size(), qsizetype(std::floor((now - blockFrom) / msPerByte)) + 1);
                if (due > sent) {
                    road.send(block.mid(sent, due - sent));
                    sent = due;
                }
            }
            if (bOut >= 0 && now >= bOut + 50) {
                road.send("B-REPLY\n");
                bOut = -1;
            }
            clock_.advance(10);
        });

        bool read = false;
        QString name;
        {
            const LinkExchange exchange;
            SendCommand(QString::fromLatin1(query));
            read = road.readBlock(BlockCount);
            name = exchangeInvalidReply();
        }
        if (outcome == QLatin1String("lost")) {
            QVERIFY(!read);
            QVERIFY(!l.LinkConnected);
            QCOMPARE(ui_.messages().size(), 1);
            QCOMPARE(ui_.messages().first().text, QStringLiteral("Can't Read data from Device!"));
            return;
        }
        QCOMPARE(sent, block.size());
        QCOMPARE(read, outcome == QLatin1String("read"));
        QCOMPARE(name, outcome == QLatin1String("read") ? QString() : QStringLiteral("CH1 Waveform Data"));
        QVERIFY2(ui_.messages().isEmpty(), qPrintable(ui_.messages().value(0).text));
        QVERIFY(l.LinkConnected);
        if (read && road.messages())
            QCOMPARE(l.WorkPts[601], 10);
        // Nothing of it is left for the next query.
        QCOMPARE(chop(QueryString(QStringLiteral("B?"))), QStringLiteral("B-REPLY"));
        QVERIFY(ui_.messages().isEmpty());
        QVERIFY(l.LinkConnected);
    }

private:
    // The road a row names: "serial control", "visa serial" or USB-TMC.
    Road &openRoad(const QString &link)
    {
        if (link == QLatin1String("serial control"))
            road_ = std::make_unique<SerialRoad>();
        else if (link == QLatin1String("visa serial"))
            road_ = std::make_unique<AsrlRoad>();
        else
            road_ = std::make_unique<UsbtmcRoad>();
        return *road_;
    }

    VirtualClock clock_;
    ScriptedUi ui_;
    std::unique_ptr<Road> road_;
};

QTEST_MAIN(TestOwedReply)
#include "tst_owedreply.moc"
