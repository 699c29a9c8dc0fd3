#include "platform/visa/usbtmcsession.h"

#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/replysizes.h"
#include "platform/visa/fdwait.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <linux/usb/tmc.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum Kind { KindWrite, KindRead, KindClear, KindClose };

// What a session's thread is doing.
enum class ThreadWait {
    Busy,      // running, or about to: an operation, or the loop between them
    Queue,     // waiting for an operation to be queued
    Socket,    // the stand-in: waiting for its socket (or the end of the operation)
    ReadsHeld, // waiting for the test's hold on reads to be released
    Ended,     // returned: nothing more comes from it
};

// Under a virtual clock, the real time a turn of a wait gives a thread that
// waits in a driver (a kernel device, or a test's hold standing for one),
// which no clock drives: once the deadline has passed (the driver's own
// time-out ends the operation; the virtual clock then stands still), and in
// a wait for another session's thread that handles no events.
constexpr int PastDeadlineRealMs = 1000;
constexpr int UnpumpedRealSliceMs = 50;

void drain(int eventFd)
{
    std::uint64_t v = 0;
    while (::read(eventFd, &v, sizeof v) == ssize_t(sizeof v)) {
    }
}

void signal(int eventFd)
{
    const std::uint64_t one = 1;
    while (::write(eventFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

} // namespace

struct UsbtmcSession::Op {
    // Set before the operation is queued, read by the thread.
    quint64 id = 0;
    int kind = KindWrite;
    QByteArray out;
    quint32 max = 0;
    quint32 driverMs = 0;
    // The user-interface thread's own.
    qint64 deadline = -1;
    qint64 waitMs = -1; // from its queuing to its deadline (-1: none)
    bool endAsked = false;
    // Under the mutex.
    bool started = false;
    bool done = false;
    Result result;
};

namespace {
// What a session's thread may touch is never destroyed: the thread may
// outlive finishUsbtmcSessions()'s grace and run on while the program's
// globals are destroyed at its end (see runners()).
std::atomic<int> gStates{0};
std::mutex &gStateEndHookMutex = *new std::mutex;
std::function<void()> &gStateEndHook = *new std::function<void()>;
std::atomic<bool> gAwaitingThreadEnd{false};
} // namespace

struct UsbtmcSession::Shared {
    Shared() { ++gStates; }
    ~Shared()
    {
        std::function<void()> hook;
        {
            const std::lock_guard<std::mutex> lock(gStateEndHookMutex);
            hook = gStateEndHook;
        }
        if (hook)
            hook();
        if (doneFd >= 0)
            ::close(doneFd);
        if (cancelFd >= 0)
            ::close(cancelFd);
        --gStates;
    }
    Shared(const Shared &) = delete;
    Shared &operator=(const Shared &) = delete;

    quint64 serial = 0; // which session: its thread's runner (see runners())

    int fd = -1;
    bool socket = false;
    QString device;
    int doneFd = -1;   // the thread ended an operation
    int cancelFd = -1; // the stand-in: an operation's deadline has passed
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::shared_ptr<Op>> queue; // not started yet
    std::set<quint64> ended;                // operations whose deadline has passed
    quint64 nextId = 1;
    // The user-interface thread's own: operations given up, still running or queued.
    std::vector<std::shared_ptr<Op>> givenUp;
    // The account of the reply owed, kept by the operations: a line that asks
    // (the table of reply sizes) went out, or is queued to, and no read has
    // taken its reply whole or been given up with it since. A write an abandon
    // dropped is owed nothing.
    bool replyOwed = false;
    // The read given up that takes the late reply of a read its time-out
    // ended; the next read takes its place when nothing was written since.
    std::shared_ptr<Op> lateRead;
    // Under the mutex: the session has been closed by its owner, and by when
    // (waitClockMs()) its thread has ended what it had queued; the thread
    // has ended.
    qint64 drainBy = -1;
    bool closed = false;
    // Under the mutex: what the thread waits for, when it waits (its
    // socket's events for ThreadWait::Socket). Watched under a virtual
    // clock, which moves on only while the thread waits for something the
    // clock or the events bring, never while it still has work in hand.
    ThreadWait threadWait = ThreadWait::Busy;
    short socketEvents = 0;

    bool endedNow(quint64 id)
    {
        const std::lock_guard<std::mutex> lock(m);
        return ended.count(id) != 0;
    }
};

struct UsbtmcSession::Notifier {
    explicit Notifier(int fd) : notifier(fd, QSocketNotifier::Read)
    {
        QObject::connect(&notifier, &QSocketNotifier::activated, [fd] { drain(fd); });
    }
    QSocketNotifier notifier;
};

namespace {

// The stand-in: waits for the socket to be ready for events, or for the
// session to end the operation at its deadline; once ended, only what is
// ready at once is taken. -1 with errno set, 0 ended, 1 ready.
int waitSocket(UsbtmcSession::Shared &s, quint64 id, short events, short *revents)
{
    for (;;) {
        bool ended = false;
        {
            const std::lock_guard<std::mutex> lock(s.m);
            ended = s.ended.count(id) != 0;
            if (!ended) {
                s.threadWait = ThreadWait::Socket;
                s.socketEvents = events;
            }
        }
        pollfd p[2] = {{s.fd, events, 0}, {s.cancelFd, POLLIN, 0}};
        const int r = ::poll(p, ended ? 1 : 2, ended ? 0 : -1);
        if (!ended) {
            const std::lock_guard<std::mutex> lock(s.m);
            s.threadWait = ThreadWait::Busy;
        }
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (p[0].revents) {
            if (p[0].revents & POLLNVAL) {
                errno = EBADF;
                return -1;
            }
            *revents = p[0].revents;
            return 1;
        }
        if (ended)
            return 0;
        if (p[1].revents & POLLIN)
            drain(s.cancelFd);
    }
}

// Waits for the socket as waitSocket does; when it is not ready, the
// operation's error (the wait's, or ETIMEDOUT once ended) goes into r.
bool socketReady(UsbtmcSession::Shared &s, quint64 id, short events, short *revents,
                 UsbtmcSession::Result &r)
{
    const int w = waitSocket(s, id, events, revents);
    if (w > 0)
        return true;
    r.err = w < 0 ? errno : ETIMEDOUT;
    return false;
}

UsbtmcSession::Result socketWrite(UsbtmcSession::Shared &s, const UsbtmcSession::Op &op);
UsbtmcSession::Result socketRead(UsbtmcSession::Shared &s, const UsbtmcSession::Op &op);

} // namespace

namespace {

void setDriverTimeout(int fd, quint32 ms)
{
    __u32 v = ms;
    ::ioctl(fd, USBTMC_IOCTL_SET_TIMEOUT, &v);
}

UsbtmcSession::Result kernelWrite(int fd, const UsbtmcSession::Op &op)
{
    UsbtmcSession::Result r;
    setDriverTimeout(fd, op.driverMs);
    qint64 done = 0;
    while (done < op.out.size()) {
        const ssize_t n = ::write(fd, op.out.constData() + done, size_t(op.out.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            r.err = errno;
            break;
        }
        done += n;
    }
    r.written = done;
    return r;
}

UsbtmcSession::Result kernelRead(int fd, const UsbtmcSession::Op &op)
{
    UsbtmcSession::Result r;
    setDriverTimeout(fd, op.driverMs);
    QByteArray chunk(qsizetype(op.max), '\0');
    ssize_t n;
    do {
        n = ::read(fd, chunk.data(), op.max);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        r.err = errno;
        return r;
    }
    chunk.truncate(n);
    r.data = chunk;
    if (quint32(n) < op.max) {
        r.end = true;
    } else {
        __u8 attr = 0;
        r.end = ::ioctl(fd, USBTMC_IOCTL_MSG_IN_ATTR, &attr) == 0 && (attr & 1);
    }
    return r;
}

UsbtmcSession::Result socketClear(int fd)
{
    // Every packet waiting, empty ones included: an empty packet reads as 0
    // bytes, as the end of a closed peer does; poll tells them apart.
    char scratch[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
            break;
        const ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n < 0 || (n == 0 && (p.revents & POLLHUP)))
            break;
    }
    return {};
}

} // namespace

namespace {

UsbtmcSession::Result perform(UsbtmcSession::Shared &s, const UsbtmcSession::Op &op)
{
    UsbtmcSession::Result r;
    switch (op.kind) {
    case KindWrite: return s.socket ? socketWrite(s, op) : kernelWrite(s.fd, op);
    case KindRead: return s.socket ? socketRead(s, op) : kernelRead(s.fd, op);
    case KindClear:
        if (s.socket)
            return socketClear(s.fd);
        if (::ioctl(s.fd, USBTMC_IOCTL_CLEAR) < 0)
            r.err = errno;
        return r;
    case KindClose:
        ::close(s.fd);
        s.fd = -1;
        return r;
    }
    return r;
}

UsbtmcSession::Result socketWrite(UsbtmcSession::Shared &s, const UsbtmcSession::Op &op)
{
    UsbtmcSession::Result r;
    for (;;) {
        short ev = 0;
        if (!socketReady(s, op.id, POLLOUT, &ev, r))
            return r;
        const ssize_t n = ::send(s.fd, op.out.constData(), size_t(op.out.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            r.written = n;
            return r;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            r.err = errno;
            return r;
        }
    }
}

UsbtmcSession::Result socketRead(UsbtmcSession::Shared &s, const UsbtmcSession::Op &op)
{
    UsbtmcSession::Result r;
    for (;;) {
        short ev = 0;
        if (!socketReady(s, op.id, POLLIN, &ev, r))
            return r;
        const ssize_t size = ::recv(s.fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        if (size < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            r.err = errno;
            return r;
        }
        if (size == 0 && (ev & POLLHUP)) {
            r.err = ENOTCONN;
            return r;
        }
        QByteArray packet(std::max<qsizetype>(size, 1), '\0');
        const ssize_t n = ::recv(s.fd, packet.data(), size_t(packet.size()), MSG_DONTWAIT);
        if (n < 0) {
            r.err = errno;
            return r;
        }
        packet.truncate(n);
        r.data = packet;
        r.end = true;
        return r;
    }
}

std::atomic<int> gOperationDelayMs{0};

void lateForTest()
{
    if (const int ms = gOperationDelayMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::mutex &gHoldMutex = *new std::mutex;
std::condition_variable &gHoldCv = *new std::condition_variable;
bool gReadsHeld = false;

bool readsHeld()
{
    const std::lock_guard<std::mutex> lock(gHoldMutex);
    return gReadsHeld;
}

void waitReadsReleased()
{
    std::unique_lock<std::mutex> lock(gHoldMutex);
    gHoldCv.wait(lock, [] { return !gReadsHeld; });
}

void runSession(std::shared_ptr<UsbtmcSession::Shared> s)
{
    for (;;) {
        std::shared_ptr<UsbtmcSession::Op> op;
        {
            std::unique_lock<std::mutex> lock(s->m);
            s->cv.wait(lock, [&] {
                s->threadWait = s->queue.empty() ? ThreadWait::Queue : ThreadWait::Busy;
                return !s->queue.empty();
            });
            if (s->queue.front()->kind == KindRead && readsHeld()) {
                s->threadWait = ThreadWait::ReadsHeld;
                lock.unlock();
                waitReadsReleased();
                continue;
            }
            op = s->queue.front();
            s->queue.pop_front();
            op->started = true;
        }
        lateForTest();
        UsbtmcSession::Result r = perform(*s, *op);
        lateForTest();
        {
            const std::lock_guard<std::mutex> lock(s->m);
            op->result = std::move(r);
            op->done = true;
            s->ended.erase(op->id);
        }
        if (op->kind == KindClose) {
            {
                const std::lock_guard<std::mutex> lock(s->m);
                s->closed = true;
                s->threadWait = ThreadWait::Ended;
            }
            signal(s->doneFd);
            return;
        }
        signal(s->doneFd);
    }
}

bool onRealClock()
{
    return dynamic_cast<RealClock *>(&appClock()) != nullptr;
}

// Every session whose thread may still run, oldest first.
std::mutex gSessionsMutex;
std::vector<std::weak_ptr<UsbtmcSession::Shared>> &sessions()
{
    static std::vector<std::weak_ptr<UsbtmcSession::Shared>> v;
    return v;
}

// The thread of every session not joined yet: the session's serial, the
// thread, and whether it has let go of the session's state (under
// gRunnersMutex; gRunnersCv tells of each). Kept for the life of the
// process, the lock and the signal with it (never destroyed: a thread still
// running at the program's end is lost with it, and locks and signals them
// as its last act).
struct Runner {
    quint64 serial = 0;
    std::weak_ptr<UsbtmcSession::Shared> state;
    std::thread thread;
    std::shared_ptr<bool> letGo;
};
std::mutex &gRunnersMutex = *new std::mutex;
std::condition_variable &gRunnersCv = *new std::condition_variable;
std::vector<Runner> &runners()
{
    static auto *v = new std::vector<Runner>;
    return *v;
}
quint64 gNextSerial = 1; // under gRunnersMutex

// Joins the threads that have let go of their session's state: each has
// only its return left. Under gRunnersMutex.
void joinLetGo()
{
    auto &all = runners();
    for (auto it = all.begin(); it != all.end();) {
        if (*it->letGo) {
            it->thread.join();
            it = all.erase(it);
        } else {
            ++it;
        }
    }
}

// Waits, in real time, at most until bound, for the thread of session
// serial to have let go of its state, then joins it. True when it has (or
// was joined before).
bool joinThreadOf(quint64 serial, std::chrono::steady_clock::time_point bound)
{
    std::unique_lock<std::mutex> lock(gRunnersMutex);
    auto &all = runners();
    const auto runner = [&all, serial] {
        return std::find_if(all.begin(), all.end(), [serial](const Runner &r) { return r.serial == serial; });
    };
    if (runner() == all.end())
        return true;
    gAwaitingThreadEnd = true;
    const bool letGo = gRunnersCv.wait_until(lock, bound, [&] { return *runner()->letGo; });
    gAwaitingThreadEnd = false;
    if (!letGo)
        return false;
    auto it = runner();
    it->thread.join();
    all.erase(it);
    return true;
}

// A session closed whose thread has not ended yet; its bound in *drainBy.
bool stillDraining(UsbtmcSession::Shared &s, qint64 *drainBy)
{
    const std::lock_guard<std::mutex> lock(s.m);
    *drainBy = s.drainBy;
    return !s.closed;
}

// Where a session's thread stands, for a virtual clock.
enum class ThreadStand {
    Working, // it has work in hand, or something has woken it
    Idle,    // it waits, and nothing but the clock or the events (the other end of its socket) can wake it
    Driver,  // it waits in real time on what no clock drives (a kernel device, a test's hold standing for one)
};

ThreadStand threadStand(UsbtmcSession::Shared &s)
{
    if (!s.socket)
        return ThreadStand::Driver;
    const std::lock_guard<std::mutex> lock(s.m);
    switch (s.threadWait) {
    case ThreadWait::Busy: return ThreadStand::Working;
    case ThreadWait::Queue: return s.queue.empty() ? ThreadStand::Idle : ThreadStand::Working;
    case ThreadWait::ReadsHeld: return readsHeld() ? ThreadStand::Driver : ThreadStand::Working;
    case ThreadWait::Ended: return ThreadStand::Idle;
    case ThreadWait::Socket: {
        // The descriptor stays open while the thread waits on it (the
        // thread leaves the wait under the mutex before anything closes it).
        pollfd p[2] = {{s.fd, s.socketEvents, 0}, {s.cancelFd, POLLIN, 0}};
        return ::poll(p, 2, 0) == 0 ? ThreadStand::Idle : ThreadStand::Working;
    }
    }
    return ThreadStand::Working;
}

// Under a virtual clock: waits in real time, the clock standing still, until
// the session's thread has ended an operation (true) or waits for what only
// the clock or the events bring (false). However late a loaded machine runs
// the thread, the clock shows no time passing while it has work in hand.
// A thread that waits in a driver, which no clock drives, is given a moment
// of real time (realSliceMs), as a peer's bytes are.
bool threadSettled(UsbtmcSession::Shared &s, int realSliceMs)
{
    for (;;) {
        // Its stand first: an operation it ends after this is seen below.
        const ThreadStand stand = threadStand(s);
        pollfd p{s.doneFd, POLLIN, 0};
        const int wait = stand == ThreadStand::Driver ? realSliceMs : stand == ThreadStand::Idle ? 0 : 1;
        if (::poll(&p, 1, wait) > 0) {
            drain(s.doneFd);
            return true;
        }
        if (stand != ThreadStand::Working)
            return false;
    }
}

// One turn of a wait for another session's thread, until `until` on
// the wait clock: in the event loop when pump (and an application), otherwise
// on its descriptor alone; a virtual clock moves on when nothing came.
void waitForThread(UsbtmcSession::Shared &s, qint64 until, bool pump)
{
    const int doneFd = s.doneFd;
    const qint64 now = waitClockMs();
    const int left = int(std::clamp<qint64>(until - now, 1, INT_MAX));
    if (onRealClock()) {
        if (pump && QCoreApplication::instance()) {
            QSocketNotifier n(doneFd, QSocketNotifier::Read);
            QObject::connect(&n, &QSocketNotifier::activated, [doneFd] { drain(doneFd); });
            waitEvents(left);
        } else {
            pollfd p{doneFd, POLLIN, 0};
            ::poll(&p, 1, left);
            drain(doneFd);
        }
        return;
    }
    // Without a pump nothing else goes on meanwhile: a kernel device's
    // thread is given a longer moment of real time.
    if (pump)
        pumpEvents();
    if (!threadSettled(s, pump ? kFdRealSliceMs : UnpumpedRealSliceMs))
        appClock().pause(int(std::min<qint64>(kFdVirtualStepMs, left)));
}

} // namespace

UsbtmcSession::UsbtmcSession(int fd, const QString &device) : shared_(std::make_shared<Shared>())
{
    Shared &s = *shared_;
    s.fd = fd;
    s.device = device;
    {
        const std::lock_guard<std::mutex> lock(gSessionsMutex);
        auto &all = sessions();
        all.erase(std::remove_if(all.begin(), all.end(), [](const auto &w) { return w.expired(); }), all.end());
        for (const auto &w : all) {
            const auto other = w.lock();
            qint64 drainBy = -1;
            if (other && !device.isEmpty() && other->device == device && stillDraining(*other, &drainBy)
                && drainBy >= 0)
                predecessor_ = other;
        }
        all.push_back(shared_);
    }
    struct stat st{};
    s.socket = ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
    s.doneFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    s.cancelFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const std::lock_guard<std::mutex> lock(gRunnersMutex);
    joinLetGo();
    s.serial = gNextSerial++;
    auto letGo = std::make_shared<bool>(false);
    // The thread's reference is its last act on the session: it lets go of
    // the state (destroying it, when nobody else holds it), then says so.
    std::thread thread([state = shared_, letGo]() mutable {
        runSession(std::move(state));
        {
            const std::lock_guard<std::mutex> done(gRunnersMutex);
            *letGo = true;
        }
        gRunnersCv.notify_all();
    });
    runners().push_back(Runner{s.serial, shared_, std::move(thread), std::move(letGo)});
}

UsbtmcSession::~UsbtmcSession()
{
    notifier_.reset();
    Shared &s = *shared_;
    {
        const std::lock_guard<std::mutex> lock(s.m);
        // The stand-in has no driver to end a read given up at its deadline,
        // and nobody is left to: it ends now. Writes and clears queued behind
        // it still go out, as they do on the kernel device.
        if (s.socket) {
            for (const auto &op : s.givenUp)
                if (op->kind == KindRead)
                    s.ended.insert(op->id);
            signal(s.cancelFd);
        }
        // What it still sends is done by the latest deadline of what it
        // holds, or by DriverGraceMs more, when the driver's time-out ends it.
        qint64 drainBy = waitClockMs();
        for (const auto &op : s.givenUp)
            drainBy = std::max(drainBy, op->deadline + DriverGraceMs);
        for (const auto &op : s.queue)
            drainBy = std::max(drainBy, op->deadline + DriverGraceMs);
        s.drainBy = drainBy;
        s.givenUp.clear();
        auto close = std::make_shared<Op>();
        close->id = s.nextId++;
        close->kind = KindClose;
        s.queue.push_back(close);
    }
    s.cv.notify_one();
}

void UsbtmcSession::holdReadsForTest(bool hold)
{
    {
        const std::lock_guard<std::mutex> lock(gHoldMutex);
        gReadsHeld = hold;
    }
    gHoldCv.notify_all();
}

void UsbtmcSession::delayOperationsForTest(int realMs)
{
    gOperationDelayMs = std::max(realMs, 0);
}

bool UsbtmcSession::awaitPredecessor()
{
    const auto old = predecessor_.lock();
    if (!old)
        return true;
    qint64 drainBy = -1;
    if (!stillDraining(*old, &drainBy)) {
        predecessor_.reset();
        return true;
    }
    const ExchangeScope exchange;
    const LinkWaitScope waiting;
    noteLateReplyAwaited(true);
    bool ended = false;
    while (!(ended = !stillDraining(*old, &drainBy)) && !exchangeAbandoned() && waitClockMs() < drainBy)
        waitForThread(*old, drainBy, true);
    noteLateReplyAwaited(false);
    if (!ended && exchangeAbandoned())
        return false;
    if (!ended)
        qWarning("usbtmc: the lines of the session closed before on %s may still go out", qPrintable(old->device));
    predecessor_.reset();
    return true;
}

bool UsbtmcSession::finishClosed()
{
    // The thread of every session closed (its state perhaps gone already),
    // not joined yet.
    std::vector<std::pair<std::weak_ptr<Shared>, quint64>> closing;
    {
        const std::lock_guard<std::mutex> lock(gRunnersMutex);
        for (const Runner &r : runners()) {
            if (const auto s = r.state.lock()) {
                qint64 drainBy = -1;
                stillDraining(*s, &drainBy);
                if (drainBy < 0) // still open: its owner has not closed it
                    continue;
            }
            closing.emplace_back(r.state, r.serial);
        }
    }
    const qint64 start = waitClockMs();
    bool allEnded = true;
    for (const auto &[w, serial] : closing) {
        {
            const auto s = w.lock();
            if (!s) {
                if (!joinThreadOf(serial, std::chrono::steady_clock::now() + std::chrono::seconds(1)))
                    allEnded = false;
                continue;
            }
            // Its close itself, behind nothing the driver holds, is given
            // the driver's grace too.
            qint64 drainBy = -1;
            stillDraining(*s, &drainBy);
            const qint64 bound = std::max(drainBy, start + DriverGraceMs);
            while (stillDraining(*s, &drainBy) && waitClockMs() < bound)
                waitForThread(*s, bound, false);
            if (stillDraining(*s, &drainBy)) {
                allEnded = false;
                continue;
            }
        }
        // Its last operation done, the thread lets go of the session's state
        // as it returns (destroying it): that, and the thread's end, are
        // awaited, so that nothing of the session outlives this call (a leak
        // check at the program's end sees only what is truly lost). It has
        // nothing left that blocks: a second is plenty.
        if (!joinThreadOf(serial, std::chrono::steady_clock::now() + std::chrono::seconds(1)))
            allEnded = false;
    }
    // The states let go of are gone: their records too.
    {
        const std::lock_guard<std::mutex> lock(gSessionsMutex);
        auto &all = sessions();
        all.erase(std::remove_if(all.begin(), all.end(), [](const auto &w) { return w.expired(); }), all.end());
    }
    return allEnded;
}

int UsbtmcSession::statesForTest()
{
    return gStates;
}

void UsbtmcSession::setStateEndHookForTest(std::function<void()> hook)
{
    const std::lock_guard<std::mutex> lock(gStateEndHookMutex);
    gStateEndHook = std::move(hook);
}

bool UsbtmcSession::awaitingThreadEndForTest()
{
    return gAwaitingThreadEnd;
}

bool UsbtmcSession::isSocket() const
{
    return shared_->socket;
}

std::shared_ptr<UsbtmcSession::Op> UsbtmcSession::submit(int kind, const QByteArray &bytes, quint32 max,
                                                          qint64 deadline)
{
    auto op = std::make_shared<Op>();
    op->kind = kind;
    op->out = bytes;
    op->max = max;
    op->deadline = deadline;
    // The driver takes at least 100 ms; no deadline becomes a very long one.
    op->driverMs = 0x7FFFFFFF;
    if (deadline >= 0) {
        op->waitMs = std::max<qint64>(deadline - waitClockMs(), 0);
        op->driverMs = quint32(std::clamp<qint64>(op->waitMs, 100, 0x7FFFFFFF));
    }
    Shared &s = *shared_;
    {
        const std::lock_guard<std::mutex> lock(s.m);
        op->id = s.nextId++;
        s.queue.push_back(op);
        if (kind == KindWrite) {
            s.replyOwed = replyAskedBy(bytes, LinkRoad::VisaUsb).has_value();
            s.lateRead.reset();
        }
    }
    s.cv.notify_one();
    return op;
}

bool UsbtmcSession::givenUpPending()
{
    Shared &s = *shared_;
    const std::lock_guard<std::mutex> lock(s.m);
    s.givenUp.erase(std::remove_if(s.givenUp.begin(), s.givenUp.end(), [](const auto &op) { return op->done; }),
                    s.givenUp.end());
    return !s.givenUp.empty();
}

void UsbtmcSession::endOverdue()
{
    Shared &s = *shared_;
    if (!s.socket)
        return; // the driver's own time-out ends them
    const qint64 now = waitClockMs();
    bool any = false;
    const std::lock_guard<std::mutex> lock(s.m);
    for (const auto &op : s.givenUp) {
        if (!op->done && !op->endAsked && op->deadline >= 0 && now >= op->deadline) {
            op->endAsked = true;
            s.ended.insert(op->id);
            any = true;
        }
    }
    if (any)
        signal(s.cancelFd);
}

void UsbtmcSession::turn(qint64 until, bool pastDeadline)
{
    Shared &s = *shared_;
    // A stand-in's operation given up ends at its own deadline: wake for it.
    if (s.socket) {
        const std::lock_guard<std::mutex> lock(s.m);
        for (const auto &op : s.givenUp)
            if (!op->done && !op->endAsked && op->deadline >= 0 && (until < 0 || op->deadline < until))
                until = op->deadline;
    }
    const qint64 now = waitClockMs();
    if (onRealClock()) {
        const int ms = until < 0 ? INT_MAX : int(std::clamp<qint64>(until - now, 1, INT_MAX));
        if (!QCoreApplication::instance()) {
            pollfd p{s.doneFd, POLLIN, 0};
            ::poll(&p, 1, ms);
            drain(s.doneFd);
            return;
        }
        if (!notifier_)
            notifier_ = std::make_unique<Notifier>(s.doneFd);
        waitEvents(ms);
        return;
    }
    // A virtual clock: the events go on, the thread does what it has in hand,
    // and the clock moves on when it ended nothing.
    pumpEvents();
    if (threadSettled(s, pastDeadline ? PastDeadlineRealMs : kFdRealSliceMs))
        return;
    const qint64 step = until < 0 ? kFdVirtualStepMs : std::min<qint64>(kFdVirtualStepMs, until - now);
    if (pastDeadline)
        appClock().pause(kFdVirtualStepMs);
    else if (step > 0)
        appClock().pause(int(step));
}

UsbtmcSession::Outcome UsbtmcSession::await(const std::shared_ptr<Op> &awaited, qint64 deadline, Result *out)
{
    const ExchangeScope exchange;
    const LinkWaitScope waiting;
    std::shared_ptr<Op> op = awaited;
    Shared &s = *shared_;
    qint64 graceEnd = -1;
    for (;;) {
        endOverdue();
        // The operations given up before it have ended: nothing late delays
        // the exchange any more.
        if (!givenUpPending())
            showLateReplyAwaited(false);
        {
            std::unique_lock<std::mutex> lock(s.m);
            if (op->done && op->kind == KindRead && op->result.err == ETIMEDOUT && op->result.data.isEmpty()
                && !s.socket && deadline >= 0 && waitClockMs() < deadline && !exchangeAbandoned()) {
                // The driver's time-out runs in real time, this wait's on the
                // wait clock: the read ended while the wait was held beneath
                // a dialog. It took nothing: the reply is awaited on, by a
                // read of the time left.
                lock.unlock();
                op = submit(KindRead, QByteArray(), op->max, deadline);
                continue;
            }
            if (op->done) {
                *out = op->result;
                // A read that brought its message's end took the reply owed.
                if (op->kind == KindRead && out->end)
                    s.replyOwed = false;
                lock.unlock();
                // A read that its time-out ended has not taken its reply: the
                // driver leaves a reply that comes late with the instrument,
                // where the next read would take it. It is still owed, and
                // taken by a read given up, awaited as long again.
                if (op->kind == KindRead && out->err == ETIMEDOUT && out->data.isEmpty() && op->waitMs > 0) {
                    const auto more = submit(KindRead, QByteArray(), op->max, waitClockMs() + op->waitMs);
                    const std::lock_guard<std::mutex> relock(s.m);
                    s.givenUp.push_back(more);
                    s.lateRead = more;
                }
                return Outcome::Done;
            }
        }
        if (exchangeAbandoned()) {
            const std::lock_guard<std::mutex> lock(s.m);
            const auto queued = std::find(s.queue.begin(), s.queue.end(), op);
            // A read not started yet whose query has gone out (no write waits
            // before it, the last one was not dropped) is given up like a
            // started one: the reply will come, and it must not be the next
            // query's.
            const bool keep =
                queued == s.queue.end() ||
                (op->kind == KindRead && s.replyOwed &&
                 std::none_of(s.queue.begin(), queued, [](const auto &q) { return q->kind == KindWrite; }));
            if (keep)
                s.givenUp.push_back(op);
            // A read given up takes the reply owed.
            if (keep && op->kind == KindRead)
                s.replyOwed = false;
            // What else the abandoned exchange queued and never started (a
            // write queued behind one given up, its read) goes nowhere, and
            // is owed nothing.
            if (std::any_of(s.queue.begin(), s.queue.end(), [](const auto &q) { return q->kind == KindWrite; }))
                s.replyOwed = false;
            s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                                         [&](const auto &q) {
                                             return !(keep && q == op) &&
                                                    (q->kind == KindWrite || q->kind == KindRead);
                                         }),
                          s.queue.end());
            return Outcome::Abandoned;
        }
        const qint64 now = waitClockMs();
        if (deadline >= 0 && now >= deadline) {
            const std::lock_guard<std::mutex> lock(s.m);
            if (graceEnd < 0) {
                // Only what is ready now is taken; on the kernel device the
                // driver's time-out ends the operation by itself.
                graceEnd = now + DriverGraceMs;
                op->endAsked = true;
                s.ended.insert(op->id);
                signal(s.cancelFd);
            } else if (now >= graceEnd) {
                const auto queued = std::find(s.queue.begin(), s.queue.end(), op);
                if (queued != s.queue.end())
                    s.queue.erase(queued);
                else
                    s.givenUp.push_back(op);
                out->err = ETIMEDOUT;
                return Outcome::TimedOut;
            }
        }
        turn(graceEnd >= 0 ? graceEnd : deadline, graceEnd >= 0);
    }
}

bool UsbtmcSession::finishGivenUp(qint64 limit)
{
    const ExchangeScope exchange;
    const LinkWaitScope waiting;
    for (;;) {
        endOverdue();
        if (!givenUpPending())
            return true;
        if (exchangeAbandoned() || waitClockMs() >= limit)
            return false;
        turn(limit, false);
    }
}

UsbtmcSession::Outcome UsbtmcSession::write(const QByteArray &bytes, qint64 deadline, Result *out)
{
    *out = Result();
    if (!awaitPredecessor()) {
        const std::lock_guard<std::mutex> lock(shared_->m);
        shared_->replyOwed = false;
        return Outcome::Abandoned; // nothing written
    }
    if (givenUpPending()) {
        // The user sees why nothing happens meanwhile, until the operation
        // given up has ended.
        showLateReplyAwaited(true);
        const bool finished = finishGivenUp(waitClockMs() + FinishBeforeWriteMs);
        if (finished || exchangeAbandoned())
            showLateReplyAwaited(false);
        if (exchangeAbandoned()) {
            const std::lock_guard<std::mutex> lock(shared_->m);
            shared_->replyOwed = false;
            return Outcome::Abandoned; // nothing written
        }
        if (!finished) {
            // Still held by the driver: the bytes go out after it.
            submit(KindWrite, bytes, 0, deadline);
            out->written = bytes.size();
            return Outcome::Done;
        }
    }
    return await(submit(KindWrite, bytes, 0, deadline), deadline, out);
}

UsbtmcSession::Outcome UsbtmcSession::read(quint32 max, qint64 deadline, Result *out)
{
    *out = Result();
    if (!awaitPredecessor())
        return Outcome::Abandoned;
    Shared &s = *shared_;
    std::shared_ptr<Op> late;
    {
        const std::lock_guard<std::mutex> lock(s.m);
        late = std::exchange(s.lateRead, nullptr);
        if (late && late->max == max) {
            // The read right after one its time-out ended takes that late
            // reply itself, within its own deadline.
            s.givenUp.erase(std::remove(s.givenUp.begin(), s.givenUp.end(), late), s.givenUp.end());
            late->deadline = deadline;
            late->endAsked = false;
        } else {
            late.reset();
        }
    }
    if (late)
        return await(late, deadline, out);
    {
        // A read the user's Stop came before, with no reply owed (its line
        // was kept back, or none asked): nothing is read, nothing waits.
        const std::lock_guard<std::mutex> lock(s.m);
        if (exchangeAbandoned() && !s.replyOwed)
            return Outcome::Abandoned;
    }
    return await(submit(KindRead, QByteArray(), max, deadline), deadline, out);
}

UsbtmcSession::Outcome UsbtmcSession::clear(Result *out)
{
    *out = Result();
    if (!awaitPredecessor())
        return Outcome::Abandoned;
    {
        const std::lock_guard<std::mutex> lock(shared_->m);
        shared_->lateRead.reset();
    }
    if (givenUpPending()) {
        submit(KindClear, QByteArray(), 0, -1);
        return Outcome::Done;
    }
    return await(submit(KindClear, QByteArray(), 0, -1), -1, out);
}
