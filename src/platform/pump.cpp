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
int gLinkWaits = 0;
}

LinkWaitScope::LinkWaitScope()
{
    ++gLinkWaits;
}

LinkWaitScope::~LinkWaitScope()
{
    --gLinkWaits;
}

bool linkWaitRunning()
{
    return gLinkWaits > 0;
}

qint64 waitClockMs()
{
    return appClock().nowMs() - timeHeldMs();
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
