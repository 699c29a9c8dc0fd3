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
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {
constexpr const char *Resource = "USB0::0xFFFF::0x4100::SN000001::INSTR";

// Which thread destroyed a session's state. On the session's own thread the
// destruction is kept at its start until finishClosed() waits for that
// thread, or until the test lets it go.
struct StateEndWatch {
    enum Where { Nobody, TestThread, SessionThread };

    std::thread::id testThread;

    // The state-end hook: runs on the thread that destroys the state.
    void destroying()
    {
        if (std::this_thread::get_id() == testThread) {
            where_ = TestThread;
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(m_);
            where_ = SessionThread;
        }
        cv_.notify_all();
        while (!UsbtmcSession::awaitingThreadEndForTest() && !released_)
            std::this_thread::yield();
    }
    // Waits until the session's thread has begun to destroy the state (an
    // event of another thread; the bound only ends a test that went wrong).
    bool awaitSessionThread()
    {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, std::chrono::seconds(30), [this] { return where_ == SessionThread; });
    }
    void release() { released_ = true; }
    Where where() const { return where_; }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::atomic<Where> where_{Nobody};
    std::atomic<bool> released_{false};
};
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
        setBusyNotice({});
        UsbtmcSession::setStateEndHookForTest({});
        UsbtmcSession::holdReadsForTest(false);
        setPump({});
        resetVisa();
        // The sessions' threads end (and close their ends) once let go: what
        // they have left needs nobody and no time to pass, and they do it in
        // real time. On the real clock, a loaded machine that keeps them
        // waiting cannot run a virtual clock past their bound, which would
        // leave a session of this test to the next.
        setAppClock(nullptr);
        const bool finished = UsbtmcSession::finishClosed();
        const int statesLeft = UsbtmcSession::statesForTest();
        for (int fd : peers_)
            ::close(fd);
        peers_.clear();
        dir_.reset();
        QVERIFY(finished);
        QCOMPARE(statesLeft, 0);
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
        const int oldDevice = peers_.first();
        bool released = false;
        bool oldClosed = false;
        // When the new session's wait for the old one began and ended (the
        // notice of a late reply awaited), on the virtual clock: the write
        // that follows is its own thread's, whose pace a loaded machine sets.
        qint64 waitFrom = -1;
        qint64 waitUntil = -1;
        setBusyNotice([&](BusyNotice notice, bool on) {
            if (notice != BusyNotice::LateReply)
                return;
            if (on && waitFrom < 0)
                waitFrom = clock_.nowMs();
            else if (!on && waitFrom >= 0 && waitUntil < 0)
                waitUntil = clock_.nowMs();
        });
        setPump([&] {
            listen();
            if (!released && clock_.nowMs() >= releaseAt) {
                UsbtmcSession::holdReadsForTest(false);
                released = true;
                // The old session's thread sends its unlock and closes the
                // device in real time, however long a loaded machine keeps it
                // waiting: the virtual clock stands still until it has.
                oldClosed = awaitHangUp(oldDevice);
            }
            clock_.advance(10);
        });
        ViUInt32 n = 0;
        QCOMPARE(viWrite(vi2, reinterpret_cast<ViConstBuf>(":KEY:LOCK ENABLE\n"), 17, &n), VI_SUCCESS);
        setBusyNotice({});
        QCOMPARE(oldClosed, released);
        QCOMPARE(waitFrom, reconnectAt);
        QVERIFY(waitUntil >= waitFrom);
        const qint64 waited = waitUntil - reconnectAt;
        // What has come by the time the new session's line went out.
        listen();
        UsbtmcSession::holdReadsForTest(false);
        listenFor(":KEY:LOCK DISABLE");
        listenFor(":KEY:LOCK ENABLE");
        if (heldForMs < 10000) {
            QCOMPARE(lines(), QList<QByteArray>({"*IDN?", ":KEY:LOCK DISABLE", ":KEY:LOCK ENABLE"}));
            // It went on once the old session had ended, well before that
            // session's bound (its queued unlock's 10 s time-out and the
            // driver's grace from the reconnect).
            QVERIFY2(waited >= heldForMs && waited < 10000, qPrintable(QString::number(waited)));
        } else {
            // Past the read's deadline and the driver's grace, the new
            // session goes on.
            QVERIFY2(waited >= 10000 && waited <= 10000 + UsbtmcSession::DriverGraceMs + 500,
                     qPrintable(QString::number(waited)));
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

    // The end of a session is known once its state is destroyed, whichever
    // thread lets go of it last: the session's own thread (the state outlives
    // the close, which waits behind a read the driver holds), or, when the
    // thread is quicker than its owner, the owner itself as the close
    // returns. No state is left once finishClosed() returns, and it does not
    // return while the session's thread is still destroying the state: the
    // thread is kept at the start of that until finishClosed() waits for it,
    // or has returned.
    void theEndIsKnownOnceTheStateIsDestroyed_data()
    {
        QTest::addColumn<bool>("threadHoldsState");
        QTest::newRow("the session's thread lets go last") << true;
        QTest::newRow("either may let go last") << false;
    }
    void theEndIsKnownOnceTheStateIsDestroyed()
    {
        QFETCH(bool, threadHoldsState);
        const int before = UsbtmcSession::statesForTest();
        // Shared with the hook, which may outlive this function when a check
        // fails; let go of the hook's wait on every way out.
        const auto watch = std::make_shared<StateEndWatch>();
        watch->testThread = std::this_thread::get_id();
        const auto letGoOfHook = qScopeGuard([watch] { watch->release(); });
        UsbtmcSession::setStateEndHookForTest([watch] { watch->destroying(); });

        ViSession vi = VI_NULL;
        if (threadHoldsState) {
            stopQueryAndQueueUnlock(&vi);
        } else {
            QCOMPARE(viOpen(rm_, Resource, VI_NULL, 0, &vi), VI_SUCCESS);
            ViUInt32 n = 0;
            QCOMPARE(viWrite(vi, reinterpret_cast<ViConstBuf>("*IDN?\n"), 6, &n), VI_SUCCESS);
        }
        QCOMPARE(viClose(vi), VI_SUCCESS);
        // The owner has let go. The state is left only to the session's
        // thread, which holds it until it has run its close (then it destroys
        // it, waiting in the hook); the owner destroyed it itself when the
        // thread was quicker.
        const int afterClose = UsbtmcSession::statesForTest();
        const StateEndWatch::Where destroyerAtClose = watch->where();
        if (threadHoldsState) {
            QCOMPARE(afterClose, before + 1);
            QCOMPARE(destroyerAtClose, StateEndWatch::Nobody);
            UsbtmcSession::holdReadsForTest(false);
        } else if (afterClose == before) {
            QCOMPARE(destroyerAtClose, StateEndWatch::TestThread);
        } else {
            QCOMPARE(afterClose, before + 1);
            QVERIFY(destroyerAtClose != StateEndWatch::TestThread);
        }
        // Once the thread has begun to destroy the state, finishClosed() can
        // no longer find it, and must still wait for that to end.
        if (afterClose != before)
            QVERIFY2(watch->awaitSessionThread(), "the session's thread never destroyed the state");
        const bool finished = UsbtmcSession::finishClosed();
        const int afterFinish = UsbtmcSession::statesForTest();
        watch->release();
        QVERIFY(finished);
        QCOMPARE(afterFinish, before);
        if (threadHoldsState)
            QCOMPARE(watch->where(), StateEndWatch::SessionThread);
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
    // Waits for the session's end of the device the instrument's end peer
    // belongs to to be closed, taking the lines that come before; the bound
    // only ends a test that went wrong. True when it was closed.
    bool awaitHangUp(int peer)
    {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                bound - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{peer, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) < 0 && errno != EINTR)
                return false;
            listen();
            if (p.revents & (POLLHUP | POLLERR))
                return true;
        }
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
