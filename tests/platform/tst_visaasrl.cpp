#include "app/appstate.h"
#include "link/cmdfunc.h"
#include "link/link.h"
#include "link/visafunc.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/serialport/serialdevices.h"
#include "platform/visa/asrl.h"
#include "platform/visa/visa.h"
#include "platform/visa/visabackend.h"
#include "sim/qm4100sim.h"
#include "support/scriptedui.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

#include "support/pty.h"
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

QByteArray bytes(const ViByte *b, ViUInt32 n)
{
    return QByteArray(reinterpret_cast<const char *>(b), n);
}

} // namespace

class TestVisaAsrl : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        savedExtra_ = qgetenv("KELVOSCOPE_EXTRA_PORTS");
        pty_ = std::make_unique<Pty>();
        QVERIFY(pty_->ok());
        qputenv("KELVOSCOPE_EXTRA_PORTS", pty_->slave.toLocal8Bit());
        portNumber_ = int(serialDeviceList().indexOf(pty_->slave)) + 1;
        QVERIFY(portNumber_ > 0);
        clock_ = std::make_unique<VirtualClock>();
        setAppClock(clock_.get());
        resetVisa();
        unregisterVisaBackend(QStringLiteral("usbtmc"));
        QCOMPARE(viOpenDefaultRM(&rm_), VI_SUCCESS);
    }
    void cleanup()
    {
        setPump({});
        setBusyNotice({});
        setUi(nullptr);
        resetVisa();
        setAppClock(nullptr);
        clock_.reset();
        pty_.reset();
        if (savedExtra_.isNull())
            qunsetenv("KELVOSCOPE_EXTRA_PORTS");
        else
            qputenv("KELVOSCOPE_EXTRA_PORTS", savedExtra_);
    }

    // The identity a serial resource shows: the device it stands for.
    void identityIsTheDevice()
    {
        QCOMPARE(visaResourceIdentity(QStringLiteral("ASRL%1::INSTR").arg(portNumber_)), pty_->slave);
        QCOMPARE(visaResourceIdentity(QStringLiteral("ASRL") + pty_->slave + QStringLiteral("::INSTR")), pty_->slave);
        QVERIFY(visaResourceIdentity(QStringLiteral("ASRL%1::INSTR").arg(portNumber_ + 1)).isEmpty());
    }

    void portsAreListedByNumber()
    {
        const QString mine = QStringLiteral("ASRL%1::INSTR").arg(portNumber_);
        ViFindList list = VI_NULL;
        ViUInt32 count = 0;
        ViChar desc[VI_FIND_BUFLEN];
        QCOMPARE(viFindRsrc(rm_, "(USB0|ASRL)?*INSTR", &list, &count, desc), VI_SUCCESS);
        QCOMPARE(count, ViUInt32(serialDeviceList().size()));
        QStringList found{QString::fromLatin1(desc)};
        while (viFindNext(list, desc) == VI_SUCCESS)
            found << QString::fromLatin1(desc);
        QCOMPARE(found.last(), mine); // the extra port comes after the system's
        QCOMPARE(found.first(), QStringLiteral("ASRL1::INSTR"));
        QCOMPARE(asrlDevicePath(mine), pty_->slave);
        QCOMPARE(asrlDevicePath(QStringLiteral("asrl%1::instr").arg(portNumber_)), pty_->slave);
        QCOMPARE(asrlDevicePath(QStringLiteral("ASRL/dev/ttyUSB0::INSTR")), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(asrlDevicePath(QStringLiteral("ASRL%1::INSTR").arg(portNumber_ + 1)), QString());
        QCOMPARE(asrlDevicePath(QStringLiteral("ASRL0::INSTR")), QString());
        QCOMPARE(asrlDevicePath(QStringLiteral("ASRL::INSTR")), QString());
        QCOMPARE(asrlDevicePath(QStringLiteral("USB0::1::2::3::INSTR")), QString());
    }

    void openByNumberOrPath()
    {
        ViSession vi = VI_NULL;
        QCOMPARE(viOpen(rm_, qPrintable(QStringLiteral("ASRL%1::INSTR").arg(portNumber_)), VI_NULL, 0, &vi),
                 VI_SUCCESS);
        ViSession byPath = VI_NULL;
        QCOMPARE(viOpen(rm_, qPrintable(QStringLiteral("ASRL%1::INSTR").arg(pty_->slave)), VI_NULL, 0, &byPath),
                 VI_SUCCESS);
        QCOMPARE(viOpen(rm_, qPrintable(QStringLiteral("ASRL%1::INSTR").arg(portNumber_ + 1)), VI_NULL, 0, &vi),
                 VI_ERROR_RSRC_NFOUND);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot open /nonexistent/ttyQ9"));
        QCOMPARE(viOpen(rm_, "ASRL/nonexistent/ttyQ9::INSTR", VI_NULL, 0, &vi), VI_ERROR_RSRC_NFOUND);
        // A path that is no terminal is no serial port.
        QTemporaryFile plain;
        QVERIFY(plain.open());
        QCOMPARE(viOpen(rm_, qPrintable(QStringLiteral("ASRL%1::INSTR").arg(plain.fileName())), VI_NULL, 0, &vi),
                 VI_ERROR_RSRC_NFOUND);
        QCOMPARE(vi, VI_NULL);
    }

    void writeReachesTheLine()
    {
        const ViSession vi = openMine();
        ViUInt32 n = 0;
        QCOMPARE(viWrite(vi, reinterpret_cast<ViConstBuf>(":KEY:LOCK ENABLE\n"), 17, &n), VI_SUCCESS);
        QCOMPARE(n, 17u);
        QCOMPARE(pty_->receive(17), QByteArray(":KEY:LOCK ENABLE\n"));
    }

    void textReadEndsAtLineFeed()
    {
        const ViSession vi = openMine();
        pty_->send("ON\nOFF\n");
        ViByte buf[256];
        ViUInt32 n = 0;
        QCOMPARE(viRead(vi, buf, sizeof buf, &n), VI_SUCCESS);
        QCOMPARE(bytes(buf, n), QByteArray("ON\n"));
        QCOMPARE(viRead(vi, buf, sizeof buf, &n), VI_SUCCESS);
        QCOMPARE(bytes(buf, n), QByteArray("OFF\n"));
    }

    void exactCountBlockWithLineFeedsInside()
    {
        // A 601-byte waveform block whose levels include 0x0A: each read ends at
        // an LF with success, and reading on for the missing bytes gathers it all.
        const ViSession vi = openMine();
        QByteArray block(601, '\0');
        for (int i = 0; i < 600; ++i)
            block[i] = char(i % 3 == 0 ? 0x0A : i & 0xFF);
        block[600] = '\n';
        pty_->send(block);
        QByteArray got(601, '\0');
        ViUInt32 have = 0;
        int reads = 0;
        while (have < 601) {
            ViUInt32 n = 0;
            QCOMPARE(viRead(vi, reinterpret_cast<ViBuf>(got.data()) + have, 601 - have, &n), VI_SUCCESS);
            QVERIFY(n > 0);
            have += n;
            ++reads;
        }
        QCOMPARE(got, block);
        QCOMPARE(reads, int(block.count(char(0x0A)))); // one read per LF
    }

    void countReachedWithoutLineFeed()
    {
        const ViSession vi = openMine();
        pty_->send("ABCDEFGH\n");
        ViByte buf[8];
        ViUInt32 n = 0;
        QCOMPARE(viRead(vi, buf, 4, &n), VI_SUCCESS_MAX_CNT);
        QCOMPARE(bytes(buf, n), QByteArray("ABCD"));
        QCOMPARE(viRead(vi, buf, 4, &n), VI_SUCCESS_MAX_CNT);
        QCOMPARE(bytes(buf, n), QByteArray("EFGH"));
        QCOMPARE(viRead(vi, buf, 4, &n), VI_SUCCESS); // the LF alone
        QCOMPARE(bytes(buf, n), QByteArray("\n"));
        pty_->send("XY\n");
        QCOMPARE(viRead(vi, buf, 3, &n), VI_SUCCESS); // LF as the last counted byte: success
        QCOMPARE(bytes(buf, n), QByteArray("XY\n"));
    }

    void silenceAndPartialRepliesTimeOut()
    {
        const ViSession vi = openMine();
        QCOMPARE(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 10000), VI_SUCCESS);
        ViByte buf[64];
        ViUInt32 n = 9;
        QElapsedTimer real;
        real.start();
        QCOMPARE(viRead(vi, buf, sizeof buf, &n), VI_ERROR_TMO);
        QCOMPARE(n, 0u);
        QVERIFY(appClock().nowMs() >= 10000 && appClock().nowMs() < 10300);
        QVERIFY2(real.elapsed() < 2000, "the time-out must run on the virtual clock");

        pty_->send("1.00");
        const qint64 before = appClock().nowMs();
        QCOMPARE(viRead(vi, buf, sizeof buf, &n), VI_ERROR_TMO);
        QCOMPARE(bytes(buf, n), QByteArray("1.00"));
        QVERIFY(appClock().nowMs() - before >= 10000);
    }

    // Silence ends a read: a reply whose pieces keep coming is read whole
    // within its overall bound, its time-out and twice its size's line time
    // at the baud rate (a 1201-byte LA block at 300 baud takes 40 s on the
    // line: 90 s; a text read of 256 bytes: 10.5 s at 9600 baud, 27 s at
    // 300); a gap longer than the time-out ends it, and so does the bound.
    void replyInPieces_data()
    {
        QTest::addColumn<bool>("block");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("silenceAt"); // the piece before which 10.1 s pass; -1: none
        QTest::addColumn<bool>("comes");
        QTest::newRow("text in 13 pieces 0.75 s apart") << false << 9600 << 13 << 750 << -1 << true;
        QTest::newRow("text at 300 baud in 13 pieces 1.5 s apart") << false << 300 << 13 << 1500 << -1 << true;
        QTest::newRow("text in 13 pieces 1.5 s apart: past its bound") << false << 9600 << 13 << 1500 << -1 << false;
        QTest::newRow("LA block at 300 baud in 36 pieces 1 s apart") << true << 300 << 36 << 1000 << -1 << true;
        QTest::newRow("text, 10.1 s of silence") << false << 9600 << 13 << 1500 << 6 << false;
        QTest::newRow("LA block, 10.1 s of silence") << true << 300 << 36 << 1000 << 20 << false;
    }
    void replyInPieces()
    {
        QFETCH(bool, block);
        QFETCH(int, baud);
        QFETCH(int, pieces);
        QFETCH(int, gapMs);
        QFETCH(int, silenceAt);
        QFETCH(bool, comes);
        const ViSession vi = openMine();
        QCOMPARE(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 10000), VI_SUCCESS);
        QCOMPARE(viSetAttribute(vi, VI_ATTR_ASRL_BAUD, ViAttrState(baud)), VI_SUCCESS);
        QByteArray reply;
        if (block) {
            for (int i = 0; i < 1201; ++i)
                reply += char(0x20 + i % 90); // no LF inside: one read of the count
        } else {
            reply = "KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01\n";
        }
        const int step = int((reply.size() + pieces - 1) / pieces);
        QList<qint64> dueAt;
        const qint64 at0 = appClock().nowMs();
        qint64 at = at0;
        for (int i = 0; i * step < reply.size(); ++i)
            dueAt << (at += i == silenceAt ? 10100 : gapMs);
        int sent = 0;
        setPump([&] {
            while (sent < dueAt.size() && appClock().nowMs() >= dueAt[sent]) {
                pty_->send(reply.mid(sent * step, step));
                ++sent;
            }
        });
        const ViUInt32 count = block ? ViUInt32(reply.size()) : 256;
        std::vector<ViByte> buf(count);
        ViUInt32 n = 0;
        const ViStatus st = viRead(vi, buf.data(), count, &n);
        setPump({});
        if (comes) {
            QCOMPARE(st, block ? VI_SUCCESS_MAX_CNT : VI_SUCCESS);
            QCOMPARE(bytes(buf.data(), n), reply);
        } else if (silenceAt >= 0) {
            QCOMPARE(st, VI_ERROR_TMO);
            QCOMPARE(bytes(buf.data(), n), reply.left(silenceAt * step));
        } else {
            // Given up at its bound, 10.5 s in, with the pieces that came.
            QCOMPARE(st, VI_ERROR_TMO);
            QVERIFY2(appClock().nowMs() - at0 >= 10534 && appClock().nowMs() - at0 < 10534 + 300,
                     qPrintable(QString::number(appClock().nowMs() - at0)));
            QCOMPARE(bytes(buf.data(), n), reply.left(n));
            QVERIFY(qsizetype(n) < reply.size());
        }
    }

    void baudRateReachesTheTerminal()
    {
        const ViSession vi = openMine();
        ViAttrState baud = 0;
        QCOMPARE(viGetAttribute(vi, VI_ATTR_ASRL_BAUD, &baud), VI_SUCCESS);
        QCOMPARE(baud, ViAttrState(9600));
        QCOMPARE(viSetAttribute(vi, VI_ATTR_ASRL_BAUD, 19200), VI_SUCCESS);
        const int fd = ::open(QFile::encodeName(pty_->slave).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        termios t{};
        QCOMPARE(::tcgetattr(fd, &t), 0);
        ::close(fd);
        QCOMPARE(::cfgetospeed(&t), speed_t(B19200));
        QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(t.c_cflag & (PARENB | CSTOPB), tcflag_t(0));
        QCOMPARE(t.c_lflag & (ICANON | ECHO), tcflag_t(0));
        QCOMPARE(viSetAttribute(vi, VI_ATTR_ASRL_BAUD, 12345), VI_ERROR_NSUP_ATTR_STATE);
        QCOMPARE(viGetAttribute(vi, VI_ATTR_ASRL_BAUD, &baud), VI_SUCCESS);
        QCOMPARE(baud, ViAttrState(19200));
    }

    void clearDropsWhatIsHeld()
    {
        const ViSession vi = openMine();
        pty_->send("stale reply\nmore");
        ViByte buf[64];
        ViUInt32 n = 0;
        QCOMPARE(viRead(vi, buf, 3, &n), VI_SUCCESS_MAX_CNT); // the rest is now held in the session
        QCOMPARE(viClear(vi), VI_SUCCESS);
        pty_->send("fresh\n");
        QCOMPARE(viRead(vi, buf, sizeof buf, &n), VI_SUCCESS);
        QCOMPARE(bytes(buf, n), QByteArray("fresh\n"));
    }

    // A reply that comes after its read timed out is never the next
    // query's reply: it is dropped when it came before the next line, awaited
    // and dropped when it comes while that line is going out, and dropped too
    // in a session opened again on the device (a connect after the failure).
    void aLateReplyIsNeverTheNextReply_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("came before the next line") << QStringLiteral("before");
        QTest::newRow("comes while the next line goes out") << QStringLiteral("during");
        QTest::newRow("came after a new session's clear") << QStringLiteral("reopened");
    }
    void aLateReplyIsNeverTheNextReply()
    {
        QFETCH(QString, when);
        ViSession vi = openMine();
        QCOMPARE(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 10000), VI_SUCCESS);
        // The reply given up is awaited up to the bound of its wait: at 300
        // baud its time-out and 17 s more, room for an instrument that takes
        // its real 30 ms while the wait's turns move the virtual clock on by
        // seconds.
        if (when == QLatin1String("during"))
            QCOMPARE(viSetAttribute(vi, VI_ATTR_ASRL_BAUD, 300), VI_SUCCESS);
        ViUInt32 n = 0;
        QCOMPARE(viWrite(vi, reinterpret_cast<ViConstBuf>(":TIMEBASE:SCALE?\n"), 17, &n), VI_SUCCESS);
        QCOMPARE(pty_->receive(17), QByteArray(":TIMEBASE:SCALE?\n"));
        ViByte buf[64];
        QCOMPARE(viRead(vi, buf, sizeof buf, &n), VI_ERROR_TMO);
        if (when == QLatin1String("reopened")) {
            QCOMPARE(viClose(vi), VI_SUCCESS);
            vi = openMine();
            QCOMPARE(viClear(vi), VI_SUCCESS);
        }
        std::atomic<bool> written{false};
        std::thread instrument;
        if (when == QLatin1String("during")) {
            // The late reply comes while the next line waits to go out, within
            // the bound of the wait given up (at 300 baud); the next reply only
            // once that line has gone.
            instrument = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                pty_->send("5.000e-04\n");
                while (!written)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                pty_->send("RUN\n");
            });
        } else {
            pty_->send("5.000e-04\n");
        }
        const ViStatus st = viWrite(vi, reinterpret_cast<ViConstBuf>(":TRIGGER:STATUS?\n"), 17, &n);
        written = true;
        if (instrument.joinable())
            instrument.join();
        else
            pty_->send("RUN\n");
        QCOMPARE(st, VI_SUCCESS);
        QCOMPARE(viRead(vi, buf, sizeof buf, &n), VI_SUCCESS);
        QCOMPARE(bytes(buf, n), QByteArray("RUN\n"));
    }

    // A read that gets no reply, over the link: the event loop turns while it
    // waits, a Stop ends it at once with nothing said and the link kept, and
    // the reply given up is never the next query's reply: it is dropped when
    // it comes before the next query or while that query waits for it, and
    // awaited for as long as the read would have waited when it never comes.
    // A second Stop while it is awaited sends nothing; a line that asks
    // nothing waits for it half a second at the most.
    void aStoppedReadLeavesTheLinkReady_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<qint64>("lateAfterStopMs"); // -1: never
        QTest::newRow("the late reply came before the next query") << QStringLiteral("query") << qint64(0);
        QTest::newRow("the late reply comes while the next query waits") << QStringLiteral("query") << qint64(2000);
        QTest::newRow("no reply ever: the next query waits the given-up read out") << QStringLiteral("query")
                                                                                  << qint64(-1);
        QTest::newRow("a second Stop while the given-up reply is awaited") << QStringLiteral("second stop")
                                                                          << qint64(-1);
        QTest::newRow("a line that asks nothing, then the late reply, then a query")
            << QStringLiteral("set line") << qint64(1500);
    }
    void aStoppedReadLeavesTheLinkReady()
    {
        QFETCH(QString, then);
        QFETCH(qint64, lateAfterStopMs);
        ScriptedUi ui;
        setUi(&ui);
        resetApp();
        LinkState &l = app().link;
        l.IoType = 0;
        l.VisaInterfaceType = 0;
        l.VisaSession = openMine();
        l.LinkConnected = -1;
        QCOMPARE(viSetAttribute(l.VisaSession, VI_ATTR_TMO_VALUE, VisaTimeoutMs), VI_SUCCESS);

        // The instrument: says nothing to "*IDN?" (until told to, late),
        // answers the trigger status.
        struct Heard {
            QByteArray line;
            qint64 atMs;
        };
        QList<Heard> heard;
        QByteArray partial;
        qint64 stopAt = -1; // virtual time of the next Stop
        qint64 stoppedAt = -1;
        qint64 lateAt = -1; // virtual time the late reply is sent
        int turns = 0;
        // What the instrument has heard, waiting at most waitMs in real time
        // for its first byte; false when nothing came.
        const auto hear = [&](int waitMs) {
            bool came = false;
            for (pollfd p{pty_->master, POLLIN, 0}; ::poll(&p, 1, came ? 0 : waitMs) > 0 && (p.revents & POLLIN);) {
                char buf[256];
                const ssize_t n = ::read(pty_->master, buf, sizeof buf);
                if (n <= 0)
                    break;
                partial.append(buf, n);
                came = true;
            }
            for (qsizetype lf = partial.indexOf('\n'); lf >= 0; lf = partial.indexOf('\n')) {
                heard << Heard{partial.left(lf), appClock().nowMs()};
                if (partial.left(lf) == ":TRIGGER:STATUS?")
                    pty_->send("STOP\n");
                partial.remove(0, lf + 1);
            }
            return came;
        };
        setPump([&] {
            ++turns;
            handlePendingEvents();
            hear(0);
            if (lateAt >= 0 && appClock().nowMs() >= lateAt) {
                lateAt = -1;
                pty_->send("KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01\n");
            }
            if (stopAt >= 0 && appClock().nowMs() >= stopAt) {
                stopAt = -1;
                stoppedAt = appClock().nowMs();
                abandonExchange();
            }
        });
        const auto lines = [&heard] {
            QList<QByteArray> out;
            for (const Heard &h : heard)
                out << h.line;
            return out;
        };

        bool timerFired = false;
        bool posted = false;
        QTimer::singleShot(0, this, [&] { timerFired = true; });
        QMetaObject::invokeMethod(this, [&] { posted = true; }, Qt::QueuedConnection);
        const qint64 asked = appClock().nowMs();
        stopAt = asked + 300;
        QElapsedTimer real;
        real.start();
        QCOMPARE(QueryString(QStringLiteral("*IDN?")), QString());
        QVERIFY2(timerFired && posted, "the event loop stood still during the read");
        QVERIFY(turns > 1);
        // At once (within a turn of the wait), not at the 10 s time-out.
        QVERIFY2(stoppedAt >= 0 && appClock().nowMs() - stoppedAt < 500, qPrintable(QString::number(appClock().nowMs())));
        QVERIFY(real.elapsed() < 5000);
        QVERIFY(ui.messages().isEmpty());
        QVERIFY(l.LinkConnected);
        while (heard.isEmpty() && hear(1000)) {
        }
        QCOMPARE(lines(), QList<QByteArray>({"*IDN?"}));

        // From here on the link waits for the reply given up, and says so
        // (the status bar's notice) while it does.
        QList<bool> lateNotice;
        setBusyNotice([&lateNotice](BusyNotice n, bool on) {
            if (n == BusyNotice::LateReply)
                lateNotice << on;
        });
        const auto saidWhileWaiting = [&lateNotice] {
            for (qsizetype i = 0; i < lateNotice.size(); ++i)
                if (lateNotice[i] != (i % 2 == 0))
                    return false;
            return !lateNotice.isEmpty() && lateNotice.size() % 2 == 0;
        };
        const qint64 stopped = stoppedAt;
        if (lateAfterStopMs == 0)
            pty_->send("KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01\n");
        else if (lateAfterStopMs > 0)
            lateAt = stopped + lateAfterStopMs;

        if (then == QLatin1String("second stop")) {
            stoppedAt = -1;
            stopAt = appClock().nowMs() + 300;
            QCOMPARE(QueryString(QStringLiteral(":TRIGGER:STATUS?")), QString());
            QVERIFY2(stoppedAt >= 0 && appClock().nowMs() - stoppedAt < 500,
                     qPrintable(QString::number(appClock().nowMs())));
            QVERIFY(ui.messages().isEmpty());
            QVERIFY(l.LinkConnected);
            // Nothing went out after the Stop, nor goes out once the reply
            // given up comes (a short real wait for a line that must not come).
            pty_->send("KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01\n");
            QVERIFY(!hear(100));
            QCOMPARE(lines(), QList<QByteArray>({"*IDN?"}));
            QVERIFY2(saidWhileWaiting(), qPrintable(QString::number(lateNotice.size())));
            return;
        }
        if (then == QLatin1String("set line")) {
            // Half a second, its own pause and a turn of the wait, not the
            // rest of the read's 10 s.
            SendCommand(QStringLiteral(":KEY:LOCK DISABLE"));
            QVERIFY2(appClock().nowMs() - stopped < 1000, qPrintable(QString::number(appClock().nowMs() - stopped)));
            QCOMPARE(pty_->receive(18), QByteArray(":KEY:LOCK DISABLE\n"));
        }
        const QString next = QueryString(QStringLiteral(":TRIGGER:STATUS?"));
        QVERIFY(ui.messages().isEmpty());
        QVERIFY(l.LinkConnected);
        QCOMPARE(next, QStringLiteral("STOP\n"));
        QCOMPARE(lines().last(), QByteArray(":TRIGGER:STATUS?"));
        QVERIFY2(saidWhileWaiting(), qPrintable(QString::number(lateNotice.size())));
        // Awaited as long as the read would have waited, and no longer than
        // the reply took to come.
        const qint64 queriedAt = heard.last().atMs;
        if (lateAfterStopMs < 0)
            QVERIFY2(queriedAt >= asked + qint64(VisaTimeoutMs), qPrintable(QString::number(queriedAt)));
        else
            QVERIFY2(queriedAt >= stopped + lateAfterStopMs && queriedAt < asked + qint64(VisaTimeoutMs),
                     qPrintable(QString::number(queriedAt)));
    }

    // A connect's lines after a read the user stopped (its reply never comes):
    // the lines that ask nothing wait half a second each for that reply, the
    // "*IDN?" the rest of its time; the notice of that wait shows once, from
    // the first wait to the identity's line, through the lines and pauses
    // between, never switched off and on again meanwhile.
    void theWaitForAGivenUpReplyIsSaidOnce()
    {
        ScriptedUi ui;
        setUi(&ui);
        resetApp();
        LinkState &l = app().link;
        l.IoType = 0;
        l.VisaInterfaceType = 0;
        l.VisaSession = openMine();
        l.LinkConnected = -1;
        QCOMPARE(viSetAttribute(l.VisaSession, VI_ATTR_TMO_VALUE, VisaTimeoutMs), VI_SUCCESS);
        QByteArray partial;
        QList<QByteArray> heard;
        bool stopAsked = false;
        qint64 stoppedAt = -1;
        setPump([&] {
            handlePendingEvents();
            char buf[256];
            for (ssize_t n; (n = ::read(pty_->master, buf, sizeof buf)) > 0;)
                partial.append(buf, n);
            for (qsizetype lf = partial.indexOf('\n'); lf >= 0; lf = partial.indexOf('\n')) {
                heard << partial.left(lf);
                if (heard.last() == "*IDN?")
                    pty_->send("KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01\n");
                partial.remove(0, lf + 1);
            }
            if (stopAsked && !heard.isEmpty() && heard.last() == ":TRIGGER:STATUS?") {
                stopAsked = false;
                stoppedAt = appClock().nowMs();
                abandonExchange();
            }
        });
        ::fcntl(pty_->master, F_SETFL, ::fcntl(pty_->master, F_GETFL) | O_NONBLOCK);
        stopAsked = true;
        QCOMPARE(QueryString(QStringLiteral(":TRIGGER:STATUS?")), QString()); // stopped; its reply never comes
        QVERIFY(l.LinkConnected);

        QList<bool> notice;
        qint64 offAt = -1;
        setBusyNotice([&](BusyNotice n, bool on) {
            if (n != BusyNotice::LateReply)
                return;
            notice << on;
            if (!on)
                offAt = appClock().nowMs();
        });
        {
            const LinkExchange exchange; // as the connect's
            SendCommand(QStringLiteral(":KEY:LOCK ENABLE"));
            appClock().pause(50);
            SendCommand(QStringLiteral(":WAVeform:POINts:MODE NORmal"));
            QCOMPARE(QueryString(QStringLiteral("*IDN?")), QStringLiteral("KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01\n"));
        }
        QCOMPARE(heard, QList<QByteArray>({":TRIGGER:STATUS?", ":KEY:LOCK ENABLE", ":WAVeform:POINts:MODE NORmal", "*IDN?"}));
        QCOMPARE(notice, QList<bool>({true, false}));
        // Off once the wait ended: the reply awaited as long as its read would
        // have waited.
        QVERIFY2(stoppedAt >= 0 && offAt >= stoppedAt + VisaTimeoutMs - 300,
                 qPrintable(QString::number(offAt - stoppedAt)));
        QVERIFY(ui.messages().isEmpty());
    }

    void hangUpIsReported()
    {
        const ViSession vi = openMine();
        pty_->closeMaster();
        ViByte buf[16];
        ViUInt32 n = 0;
        QCOMPARE(viRead(vi, buf, sizeof buf, &n), VI_ERROR_CONN_LOST);
    }

    // A session holds its port alone, as the serial-port control does: the
    // system refuses the port to another program, or to a second copy of this
    // one, until the session is closed. (Tests may run with administrator
    // rights, which the refusal lets through: the port's exclusive mode is
    // read instead.)
    void aSessionHoldsItsPortAlone()
    {
        const int watch = ::open(qPrintable(pty_->slave), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        const auto exclusive = [watch] {
            int on = -1;
            return ::ioctl(watch, TIOCGEXCL, &on) == 0 ? on : -1;
        };
        QCOMPARE(exclusive(), 0);
        const ViSession vi = openMine();
        QCOMPARE(exclusive(), 1);
        QCOMPARE(viClose(vi), VI_SUCCESS);
        QCOMPARE(exclusive(), 0); // free again for whoever opens it next
    }

    // A block the read gave up (half of it came, then silence) is finished
    // before the next line goes out: to its last byte by the count the
    // instrument's documents give on a VISA serial resource (the 113-byte
    // setup form, 600 levels and LF, 512 and LF, 1200 and LF), written here,
    // not taken from the link's table: not a byte before (the line would go
    // out ahead of the block's last byte, which would then start the next
    // reply) nor waiting for a byte after (the line held back for the
    // reply's whole bound). The block is the simulator's, at 300 baud.
    void aGivenUpBlockIsFinishedAtItsCount_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("count");
        QTest::newRow("setup form") << QByteArray(":SYSTEM:DATA?") << 112 + 1;
        QTest::newRow("CH1") << QByteArray(":WAVEFORM:DATA? CHANNEL1") << 600 + 1;
        QTest::newRow("CH2") << QByteArray(":WAVEFORM:DATA? CHANNEL2") << 600 + 1;
        QTest::newRow("MATH") << QByteArray(":WAVEFORM:DATA? MATH") << 600 + 1;
        QTest::newRow("FFT") << QByteArray(":WAVEFORM:DATA? FFT") << 512 + 1;
        QTest::newRow("logic") << QByteArray(":WAVEFORM:DATA? DIGITAL") << 1200 + 1;
    }
    void aGivenUpBlockIsFinishedAtItsCount()
    {
        QFETCH(QByteArray, query);
        QFETCH(int, count);
        Qm4100Sim sim;
        const QByteArray block = sim.handleLine(query, Qm4100Sim::Framing::VisaSerial);
        QCOMPARE(block.size(), qsizetype(count));
        QCOMPARE(block.back(), '\n');

        const ViSession vi = openMine();
        QCOMPARE(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 10000), VI_SUCCESS);
        QCOMPARE(viSetAttribute(vi, VI_ATTR_ASRL_BAUD, 300), VI_SUCCESS);
        const QByteArray line = query + '\n';
        ViUInt32 n = 0;
        QCOMPARE(viWrite(vi, reinterpret_cast<ViConstBuf>(line.constData()), ViUInt32(line.size()), &n), VI_SUCCESS);
        QCOMPARE(pty_->receive(int(line.size())), line);

        // Half of it, then silence: the read gives it up.
        const int half = count / 2;
        pty_->send(block.left(half));
        std::vector<ViByte> buf(size_t(count), 0);
        int got = 0;
        ViStatus st = VI_SUCCESS;
        while (got < count) {
            st = viRead(vi, buf.data() + got, ViUInt32(count - got), &n);
            got += int(n);
            if (st < 0)
                break;
        }
        QCOMPARE(st, VI_ERROR_TMO);
        QCOMPARE(bytes(buf.data(), ViUInt32(got)), block.left(half));

        // The rest comes while the next line waits: all but the last byte,
        // then, once the link still waits, the last one.
        int turns = 0;
        qint64 lastAt = -1;
        setPump([&] {
            if (turns == 0)
                pty_->send(block.mid(half, count - half - 1));
            else if (turns == 1) {
                pty_->send(block.right(1));
                lastAt = appClock().nowMs();
            }
            ++turns;
        });
        const QByteArray next(":CHANNEL1:SCALE?\n");
        QCOMPARE(viWrite(vi, reinterpret_cast<ViConstBuf>(next.constData()), ViUInt32(next.size()), &n), VI_SUCCESS);
        setPump({});
        QVERIFY2(lastAt >= 0, "the next line went out before the block's last byte");
        QVERIFY2(appClock().nowMs() - lastAt < 3000,
                 qPrintable(QStringLiteral("the next line went out %1 ms after the block's last byte")
                                .arg(appClock().nowMs() - lastAt)));
        QCOMPARE(pty_->receive(int(next.size())), next);

        // And the next reply is its own.
        pty_->send("1.000e+00\n");
        ViByte text[256];
        QCOMPARE(viRead(vi, text, sizeof text, &n), VI_SUCCESS);
        QCOMPARE(bytes(text, n), QByteArray("1.000e+00\n"));
        QCOMPARE(viClose(vi), VI_SUCCESS);
    }

private:
    ViSession openMine()
    {
        ViSession vi = VI_NULL;
        const ViStatus st =
            viOpen(rm_, qPrintable(QStringLiteral("ASRL%1::INSTR").arg(portNumber_)), VI_NULL, 0, &vi);
        if (st != VI_SUCCESS)
            qFatal("open failed: %d", st);
        return vi;
    }

    QByteArray savedExtra_;
    std::unique_ptr<Pty> pty_;
    std::unique_ptr<VirtualClock> clock_;
    int portNumber_ = 0;
    ViSession rm_ = VI_NULL;
};

QTEST_GUILESS_MAIN(TestVisaAsrl)
#include "tst_visaasrl.moc"
