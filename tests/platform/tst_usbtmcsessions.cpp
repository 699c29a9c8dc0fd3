// USB-TMC sessions one after the other on one device: a session closed with
// a line queued behind a read given up (a Disconnect's key unlock behind a
// stopped query) still sends it, before a new session on the device sends
// anything (a quick reconnect's key lock), and before the program ends.
//
// The device is the stand-in (one end of a SOCK_SEQPACKET socket pair per
// open); the test keeps the instrument's end of every open, so that it sees
// in which order the lines of both sessions reach the instrument. A read the
// kernel driver would hold is held here with holdReadsForTest.
#include "platform/clock.h"
#include "platform/exchange.h"
#include "platform/pump.h"
#include "platform/visa/usbtmc.h"
#include "platform/visa/usbtmcsession.h"
#include "platform/visa/visa.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
constexpr const char *Resource = "USB0::0xFFFF::0x4100::SN000001::INSTR";
} // namespace

class TestUsbtmcSessions : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        setAppClock(&clock_);
        heard_.clear();
        makeSysfs();
        resetVisa();
        unregisterVisaBackend(QStringLiteral("asrl"));
        registerVisaBackend(std::make_shared<UsbtmcBackend>(dir_->filePath(QStringLiteral("sys")),
                                                            dir_->filePath(QStringLiteral("dev")),
                                                            [this](const QString &) { return openDevice(); }));
        QCOMPARE(viOpenDefaultRM(&rm_), VI_SUCCESS);
    }
    void cleanup()
    {
        UsbtmcSession::setStateEndHookForTest({});
        UsbtmcSession::holdReadsForTest(false);
        setPump({});
        resetVisa();
        // The sessions' threads end (and close their ends) once let go.
        UsbtmcSession::finishClosed();
        for (int fd : peers_)
            ::close(fd);
        peers_.clear();
        setAppClock(nullptr);
        dir_.reset();
    }

    // A quick reconnect: the new session's first line waits for the old
    // session's queued unlock (up to the old session's bound, when its read
    // is held that long).
    void aNewSessionWaitsForTheOldOnesLines_data()
    {
        QTest::addColumn<qint64>("heldForMs"); // how long the old read is held after the reconnect
        QTest::newRow("the old read ends soon") << qint64(1000);
        QTest::newRow("the old read is held past its bound") << qint64(60000);
    }
    void aNewSessionWaitsForTheOldOnesLines()
    {
        QFETCH(qint64, heldForMs);
        ViSession vi1 = VI_NULL;
        stopQueryAndQueueUnlock(&vi1);
        QCOMPARE(viClose(vi1), VI_SUCCESS);

        ViSession vi2 = VI_NULL;
        QCOMPARE(viOpen(rm_, Resource, VI_NULL, 0, &vi2), VI_SUCCESS);
        QCOMPARE(viSetAttribute(vi2, VI_ATTR_TMO_VALUE, 10000), VI_SUCCESS);
        const qint64 reconnectAt = clock_.nowMs();
        const qint64 releaseAt = reconnectAt + heldForMs;
        setPump([&] {
            listen();
            if (clock_.nowMs() >= releaseAt) {
                UsbtmcSession::holdReadsForTest(false);
                // The old session's thread sends its unlock and ends in real
                // time: a loaded machine may keep it waiting, and the virtual
                // clock must not run past its bound meanwhile.
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(lines().contains(":KEY:LOCK DISABLE") ? 2 : 20));
            }
            clock_.advance(10);
        });
        ViUInt32 n = 0;
        QCOMPARE(viWrite(vi2, reinterpret_cast<ViConstBuf>(":KEY:LOCK ENABLE\n"), 17, &n), VI_SUCCESS);
        const qint64 wroteAt = clock_.nowMs();
        // What has come by the time the new session's line went out.
        listen();
        UsbtmcSession::holdReadsForTest(false);
        listenFor(":KEY:LOCK DISABLE");
        listenFor(":KEY:LOCK ENABLE");
        if (heldForMs < 10000) {
            QCOMPARE(lines(), QList<QByteArray>({"*IDN?", ":KEY:LOCK DISABLE", ":KEY:LOCK ENABLE"}));
            QVERIFY2(wroteAt - reconnectAt < heldForMs + 1000, qPrintable(QString::number(wroteAt - reconnectAt)));
        } else {
            // Past the read's deadline and the driver's grace, the new
            // session goes on.
            QVERIFY2(wroteAt - reconnectAt <= 10000 + UsbtmcSession::DriverGraceMs + 500,
                     qPrintable(QString::number(wroteAt - reconnectAt)));
            QVERIFY(lines().contains(":KEY:LOCK ENABLE"));
        }
        QCOMPARE(viClose(vi2), VI_SUCCESS);
    }

    // At the program's end the unlock queued behind a held read still goes
    // out before the process ends, or is known lost once that read's bound
    // has passed.
    void theClosingLinesGoOutBeforeTheEnd_data()
    {
        QTest::addColumn<bool>("readEnds");
        QTest::newRow("the held read ends") << true;
        QTest::newRow("the held read is held past its bound") << false;
    }
    void theClosingLinesGoOutBeforeTheEnd()
    {
        QFETCH(bool, readEnds);
        ViSession vi = VI_NULL;
        stopQueryAndQueueUnlock(&vi);
        QCOMPARE(viClose(vi), VI_SUCCESS);
        setPump({});
        std::atomic<bool> done{false};
        std::thread driver;
        if (readEnds) {
            // The driver ends the read (a moment later, in real time).
            driver = std::thread([&done] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                UsbtmcSession::holdReadsForTest(false);
                done = true;
            });
        }
        const qint64 before = clock_.nowMs();
        const bool finished = finishUsbtmcSessions();
        // What has come by the time the process would end.
        listen();
        if (driver.joinable())
            driver.join();
        if (readEnds) {
            QVERIFY(finished);
            QCOMPARE(lines(), QList<QByteArray>({"*IDN?", ":KEY:LOCK DISABLE"}));
        } else {
            QVERIFY(!finished);
            QVERIFY(!lines().contains(":KEY:LOCK DISABLE"));
            QVERIFY2(clock_.nowMs() - before <= 10000 + UsbtmcSession::DriverGraceMs + 500,
                     qPrintable(QString::number(clock_.nowMs() - before)));
        }
    }

    // The end of a session is known once its thread has destroyed the
    // session's state, not when it merely let go of it: finishClosed() does
    // not return while the thread is still destroying it (here the thread is
    // kept at the start of it until finishClosed() waits for the thread).
    void theEndIsKnownOnceTheStateIsDestroyed()
    {
        const int before = UsbtmcSession::statesForTest();
        const auto testThread = std::this_thread::get_id();
        std::atomic<bool> destroying{false};
        UsbtmcSession::setStateEndHookForTest([testThread, &destroying] {
            if (std::this_thread::get_id() == testThread)
                return;
            destroying = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!UsbtmcSession::awaitingThreadEndForTest() && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        });
        ViSession vi = VI_NULL;
        QCOMPARE(viOpen(rm_, Resource, VI_NULL, 0, &vi), VI_SUCCESS);
        ViUInt32 n = 0;
        QCOMPARE(viWrite(vi, reinterpret_cast<ViConstBuf>("*IDN?\n"), 6, &n), VI_SUCCESS);
        QCOMPARE(viClose(vi), VI_SUCCESS);
        QCOMPARE(UsbtmcSession::statesForTest(), before + 1);
        // The thread closes the device and lets go of the state (in real
        // time: a moment).
        for (int i = 0; i < 2000 && !destroying; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QVERIFY(destroying);
        QVERIFY(UsbtmcSession::finishClosed());
        const int after = UsbtmcSession::statesForTest();
        // Whatever came of it, the thread is let go before the next test.
        UsbtmcSession::setStateEndHookForTest({});
        QCOMPARE(after, before);
    }

private:
    // Session 1: "*IDN?" goes out, its read is held (as the driver holds it)
    // and stopped, and ":KEY:LOCK DISABLE" is queued behind it.
    void stopQueryAndQueueUnlock(ViSession *vi)
    {
        QCOMPARE(viOpen(rm_, Resource, VI_NULL, 0, vi), VI_SUCCESS);
        QCOMPARE(viSetAttribute(*vi, VI_ATTR_TMO_VALUE, 10000), VI_SUCCESS);
        ViUInt32 n = 0;
        QCOMPARE(viWrite(*vi, reinterpret_cast<ViConstBuf>("*IDN?\n"), 6, &n), VI_SUCCESS);
        UsbtmcSession::holdReadsForTest(true);
        const qint64 stopAt = clock_.nowMs() + 300;
        setPump([&] {
            listen();
            if (clock_.nowMs() >= stopAt && exchangeRunning())
                abandonExchange();
            clock_.advance(10);
        });
        char buf[256];
        QCOMPARE(viRead(*vi, reinterpret_cast<ViBuf>(buf), sizeof buf, &n), VI_ERROR_ABORT);
        setPump([&] {
            listen();
            clock_.advance(10);
        });
        QCOMPARE(viWrite(*vi, reinterpret_cast<ViConstBuf>(":KEY:LOCK DISABLE\n"), 18, &n), VI_SUCCESS);
        listen();
        QCOMPARE(lines(), QList<QByteArray>({"*IDN?"}));
    }

    // Takes the lines every open of the device has received so far, in the
    // order they are seen (the ends in the order of the opens).
    void listen()
    {
        char buf[512];
        for (int fd : peers_)
            for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0;)
                heard_ << QByteArray(buf, n).trimmed();
    }
    // Waits (in real time, boundedly) until line has come.
    void listenFor(const QByteArray &line)
    {
        for (int i = 0; i < 200 && !lines().contains(line); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            listen();
        }
    }
    QList<QByteArray> lines() const { return heard_; }

    int openDevice()
    {
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
            return -1;
        peers_ << sv[1];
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
        dir_ = std::make_unique<QTemporaryDir>();
        const QString sys = dir_->filePath(QStringLiteral("sys"));
        const QString usbDir = sys + QStringLiteral("/devices/pci0000:00/usb1/1-1");
        const QString ifDir = usbDir + QStringLiteral("/1-1:1.0");
        const QString nodeDir = ifDir + QStringLiteral("/usbmisc/usbtmc0");
        QDir().mkpath(nodeDir);
        QDir().mkpath(sys + QStringLiteral("/class/usbmisc"));
        QDir().mkpath(dir_->filePath(QStringLiteral("dev")));
        writeText(usbDir + QStringLiteral("/idVendor"), "ffff\n");
        writeText(usbDir + QStringLiteral("/idProduct"), "4100\n");
        writeText(usbDir + QStringLiteral("/serial"), "SN000001\n");
        writeText(ifDir + QStringLiteral("/bInterfaceNumber"), "00\n");
        QFile::link(QStringLiteral("../.."), nodeDir + QStringLiteral("/device"));
        QFile::link(nodeDir, sys + QStringLiteral("/class/usbmisc/usbtmc0"));
    }

    VirtualClock clock_;
    std::unique_ptr<QTemporaryDir> dir_;
    ViSession rm_ = VI_NULL;
    QList<int> peers_;
    QList<QByteArray> heard_;
};

QTEST_MAIN(TestUsbtmcSessions)
#include "tst_usbtmcsessions.moc"
