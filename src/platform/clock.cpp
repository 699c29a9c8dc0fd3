/*
 * Implements the two clocks behind appClock(). RealClock measures time from a monotonic origin, or
 * from an injected nanosecond source, and makes QTimer-backed timers. VirtualClock keeps its own
 * millisecond count and fires its timers only when advance() or pause() moves that count. Each
 * VirtualTimer adds itself to its clock's list when made and removes itself when destroyed; a
 * clock destroyed first clears every timer's back pointer. setAppClock() swaps the clock in force
 * and bumps a serial, so holders can tell that their timer came from an earlier clock.
 */
#include "platform/clock.h"

#include "platform/pump.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace {

qint64 monotonicNs()
{
    // Started once, on first use; callers only take differences from it, so when it started does
    // not matter.
    static QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return origin.nsecsElapsed();
}

class RealTimer final : public ClockTimer {
public:
    RealTimer()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (onTimeout)
                onTimeout();
        });
    }
    void start(int ms) override
    {
        // The single-shot flag is read at each start, so setSingleShot() takes effect from the
        // next start().
        timer_.setSingleShot(singleShot_);
        timer_.start(std::max(0, ms));
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    int interval() const override { return timer_.interval(); }

private:
    QTimer timer_;
};

} // namespace

RealClock::RealClock() : startNs_(monotonicNs()) {}

// The start is read from the same source that nowMs() will use, so the two differences stay
// consistent.
RealClock::RealClock(std::function<qint64()> nowNs) : nowNs_(std::move(nowNs)), startNs_(nowNs_ ? nowNs_() : monotonicNs())
{
}

void RealClock::pause(int ms)
{
    pauseInEventLoop(ms, *this);
}

qint64 RealClock::nowMs() const
{
    // Integer division truncates: 1,999,999 ns elapsed gives 1 ms.
    return ((nowNs_ ? nowNs_() : monotonicNs()) - startNs_) / 1000000;
}

std::unique_ptr<ClockTimer> RealClock::makeTimer()
{
    return std::make_unique<RealTimer>();
}

class VirtualTimer final : public ClockTimer {
public:
    explicit VirtualTimer(VirtualClock *owner) : owner_(owner) { owner_->timers_.push_back(this); }
    ~VirtualTimer() override
    {
        if (owner_) {
            auto &v = owner_->timers_;
            v.erase(std::remove(v.begin(), v.end(), this), v.end());
            auto &r = owner_->running_;
            r.erase(std::remove(r.begin(), r.end(), this), r.end());
        }
    }
    void start(int ms) override
    {
        interval_ = std::max(0, ms);
        active_ = true;
        // A zero interval is still due one ms later, so advance() cannot fire it again and again
        // at one instant: start(0) at 100 is due at 101.
        due_ = (owner_ ? owner_->now_ : 0) + std::max(1, interval_);
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    int interval() const override { return interval_; }

    VirtualClock *owner_;
    int interval_ = 0;
    bool active_ = false;
    qint64 due_ = 0;
};

VirtualClock::VirtualClock() = default;

VirtualClock::~VirtualClock()
{
    for (VirtualTimer *t : timers_)
        t->owner_ = nullptr;
}

void VirtualClock::pause(int ms)
{
    if (ms <= 0)
        return;
    // The requested length is counted before the wait, however the wait then ends.
    paused_ += ms;
    if (!turnsPump_) {
        advance(ms);
        return;
    }
    // The pause's turns go through the pump in force; a turn that brought
    // nothing and left the time where it stood moves it on, so that the pause
    // always ends.
    const std::function<void()> pump = replacementPump();
    // The previous pump is put back once the wait has ended.
    setPump([this, pump] {
        const qint64 before = now_;
        if (pump)
            pump();
        else
            handlePendingEvents();
        if (now_ == before)
            advance(pumpStepMs_);
    });
    pauseInEventLoop(ms, *this);
    setPump(pump);
}

void VirtualClock::setPauseTurnsPump(bool on, int stepMs)
{
    turnsPump_ = on;
    pumpStepMs_ = std::max(1, stepMs);
}

std::unique_ptr<ClockTimer> VirtualClock::makeTimer()
{
    return std::make_unique<VirtualTimer>(this);
}

std::vector<int> VirtualClock::activeIntervals() const
{
    std::vector<int> out;
    for (const VirtualTimer *t : timers_)
        if (t->active_)
            out.push_back(t->interval_);
    return out;
}

int VirtualClock::activeTimers() const
{
    return static_cast<int>(std::count_if(timers_.begin(), timers_.end(),
                                          [](const VirtualTimer *t) { return t->active_; }));
}

void VirtualClock::advance(qint64 ms)
{
    const qint64 end = now_ + std::max<qint64>(0, ms);
    // A nested advance from a handler only moves time; the outer loop, still scanning, fires
    // whatever fell due.
    if (firing_ && !turnsPump_) {
        // A timer handler that pauses: time moves, the outer loop fires the rest.
        now_ = end;
        return;
    }
    // With pauses that turn the pump, a handler's pause is a turn of the
    // event loop as a real timer's is: the other timers that fall due fire
    // meanwhile, never the one whose handler runs.
    const bool outermost = !firing_;
    firing_ = true;
    for (;;) {
        VirtualTimer *next = nullptr;
        for (VirtualTimer *t : timers_)
            if (t->active_ && t->due_ <= end && (!next || t->due_ < next->due_)
                && std::find(running_.begin(), running_.end(), t) == running_.end())
                next = t;
        if (!next)
            break;
        // The max keeps time from going back when a nested pause has already moved it past this
        // timer's due time.
        now_ = std::max(now_, next->due_);
        if (next->isSingleShot())
            next->active_ = false;
        else
            next->due_ = now_ + std::max(1, next->interval_);
        auto handler = next->onTimeout; // the handler may delete the timer
        running_.push_back(next);
        if (handler)
            handler();
        // (A timer deleted by its handler has left the list already.)
        running_.erase(std::remove(running_.begin(), running_.end(), next), running_.end());
        // A handler's pause carried time past end: the timers still due wait for the next advance.
        if (now_ > end)
            break;
    }
    now_ = std::max(now_, end);
    if (outermost)
        firing_ = false;
}

namespace {
Clock *g_clock = nullptr;
quint64 g_clockSerial = 0;
}

Clock &appClock()
{
    if (!g_clock) {
        // Used whenever no clock is installed, including after setAppClock(nullptr).
        static RealClock real;
        return real;
    }
    return *g_clock;
}

void setAppClock(Clock *c)
{
    g_clock = c;
    ++g_clockSerial;
}

quint64 appClockSerial()
{
    return g_clockSerial;
}
