#include "platform/pump.h"

#include "platform/clock.h"
#include "platform/exchangenotices.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <vector>

namespace {
std::function<void()> &hook()
{
    static std::function<void()> h;
    return h;
}

// The notice of a wait for a reply given up is on (showLateReplyAwaited).
bool gLateReplyShown = false;

std::function<void(BusyNotice, bool)> &notice()
{
    static std::function<void(BusyNotice, bool)> n;
    return n;
}

void tell(BusyNotice n, bool on)
{
    if (notice())
        notice()(n, on);
}
} // namespace

void noticeExchangeAbandoned()
{
    tell(BusyNotice::Stopping, true);
    // A wait sleeping in the event loop ends at once.
    if (QCoreApplication::instance())
        if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance())
            d->wakeUp();
}

void noticeExchangeEnded(bool abandoned)
{
    if (abandoned)
        tell(BusyNotice::Stopping, false);
    showLateReplyAwaited(false);
}

void setBusyNotice(std::function<void(BusyNotice, bool)> n)
{
    notice() = std::move(n);
}

void refuseWhileBusy()
{
    QApplication::beep();
    tell(BusyNotice::Refused, true);
}

void noteRefreshPaused(bool on)
{
    tell(BusyNotice::RefreshPaused, on);
}

void noteLateReplyAwaited(bool on)
{
    tell(BusyNotice::LateReply, on);
}

void showLateReplyAwaited(bool on)
{
    // Outside an exchange there is nothing for it to delay.
    if (!exchangeRunning())
        on = false;
    if (on == gLateReplyShown)
        return;
    gLateReplyShown = on;
    noteLateReplyAwaited(on);
}

void noteConnecting(bool on)
{
    tell(BusyNotice::Connecting, on);
}

void handlePendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void pumpEvents()
{
    if (hook()) {
        hook()();
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void waitEvents(int maxMs)
{
    if (hook()) {
        hook()();
        return;
    }
    if (!QCoreApplication::instance() || !QAbstractEventDispatcher::instance()) {
        if (maxMs > 0)
            QThread::msleep(static_cast<unsigned long>(maxMs));
        return;
    }
    if (maxMs <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // The deadline is an event of its own: the wait below ends at the first
    // event that comes, this one at the latest.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(maxMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void setPump(std::function<void()> pump)
{
    hook() = std::move(pump);
}

std::function<void()> replacementPump()
{
    return hook();
}

namespace {
int gPauseDepth = 0;

std::vector<std::function<void()>> &afterPause()
{
    static std::vector<std::function<void()>> v;
    return v;
}

// Hands what waited for the pause to the event loop's next turn.
void releaseAfterPause()
{
    std::vector<std::function<void()>> calls;
    calls.swap(afterPause());
    for (auto &fn : calls) {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
        else
            fn();
    }
}
} // namespace

namespace {

// A wait living (LinkWaitScope), and what it has been held. Its clock
// (waitClockMs()) is the clock in force less held().
struct LivingWait {
    quint64 serial = 0;
    // The time held up to heldSince: the held time of the clock it began
    // under, and every spell of its own that has ended.
    qint64 heldMs = 0;
    // The start of the spell going on (-1: none), and how many open windows
    // hold it.
    qint64 heldSince = -1;
    int holders = 0;
    // While it is held: the held time of the clock between the waits begun
    // inside the windows that hold it, once one has ended (-1: none yet).
    qint64 innerHeldMs = -1;

    qint64 held(qint64 now) const { return heldMs + (heldSince >= 0 ? std::max<qint64>(0, now - heldSince) : 0); }
};

// The waits living, outermost first; the serial of the latest begun; the
// held time of the clock outside any wait; the clock they are kept on.
std::vector<LivingWait> gWaits;
quint64 gWaitSerial = 0;
qint64 gHeldBetween = 0;
quint64 gHeldClock = 0;
bool gHeldClockKnown = false;

// A clock put in force since starts the accounts afresh.
qint64 heldNow()
{
    const qint64 now = appClock().nowMs();
    if (gHeldClockKnown && gHeldClock == appClockSerial())
        return now;
    gHeldClockKnown = true;
    gHeldClock = appClockSerial();
    gHeldBetween = 0;
    for (LivingWait &w : gWaits) {
        w.heldMs = 0;
        w.innerHeldMs = -1;
        if (w.heldSince >= 0)
            w.heldSince = now;
    }
    return now;
}

// The held time of the clock of whoever asks now: the innermost wait living,
// or between waits.
qint64 heldOfAsker(qint64 now)
{
    if (gWaits.empty())
        return gHeldBetween;
    const LivingWait &w = gWaits.back();
    if (w.holders > 0 && w.innerHeldMs >= 0)
        return w.innerHeldMs;
    return w.held(now);
}

} // namespace

LinkWaitScope::LinkWaitScope() : serial_(++gWaitSerial)
{
    const qint64 now = heldNow();
    LivingWait w;
    w.serial = serial_;
    w.heldMs = heldOfAsker(now);
    gWaits.push_back(w);
}

LinkWaitScope::~LinkWaitScope()
{
    const qint64 now = heldNow();
    const auto it = std::find_if(gWaits.begin(), gWaits.end(), [this](const LivingWait &w) { return w.serial == serial_; });
    if (it == gWaits.end())
        return;
    const bool innermost = it + 1 == gWaits.end();
    const qint64 held = it->held(now);
    gWaits.erase(it);
    if (!innermost)
        return;
    // The clock between waits goes on from where this one left it.
    if (gWaits.empty())
        gHeldBetween = held;
    else if (gWaits.back().holders > 0)
        gWaits.back().innerHeldMs = held;
}

bool linkWaitRunning()
{
    return !gWaits.empty();
}

qint64 waitClockMs()
{
    const qint64 now = heldNow();
    return now - heldOfAsker(now);
}

bool waitHeld()
{
    return !gWaits.empty() && gWaits.back().holders > 0;
}

quint64 holdLinkWaits()
{
    const qint64 now = heldNow();
    for (LivingWait &w : gWaits)
        if (w.holders++ == 0)
            w.heldSince = now;
    return gWaitSerial;
}

void releaseLinkWaits(quint64 mark)
{
    const qint64 now = heldNow();
    for (LivingWait &w : gWaits) {
        // A wait begun after the window opened is none of its own.
        if (w.serial > mark || w.holders == 0)
            continue;
        if (--w.holders > 0)
            continue;
        w.heldMs += std::max<qint64>(0, now - w.heldSince);
        w.heldSince = -1;
        w.innerHeldMs = -1;
    }
}

void pauseInEventLoop(int ms, const Clock &clock)
{
    if (ms <= 0)
        return;
    const ExchangeScope exchange;
    // The instrument is given its pause whole, on the clock; a dialog opened
    // meanwhile holds the link's waits all the same.
    const LinkWaitScope waiting;
    ++gPauseDepth;
    const qint64 start = clock.nowMs();
    for (;;) {
        qint64 end = start + ms;
        if (exchangeAbandoned())
            end = std::min<qint64>(end, start + AbandonedPauseMs);
        const qint64 now = clock.nowMs();
        if (now >= end)
            break;
        waitEvents(int(std::min<qint64>(end - now, INT_MAX)));
    }
    if (--gPauseDepth == 0)
        releaseAfterPause();
}

bool pauseRunning()
{
    return gPauseDepth > 0;
}

void runAfterPause(std::function<void()> fn)
{
    if (!fn)
        return;
    if (gPauseDepth == 0) {
        fn();
        return;
    }
    afterPause().push_back(std::move(fn));
}
