#include "platform/exchange.h"

#include "platform/clock.h"
#include "platform/exchangenotices.h"
#include "platform/pump.h"
#include "platform/settingsnotice.h"

#include <QCoreApplication>

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>
#include <utility>

namespace {
int gExchangeDepth = 0;
quint64 gExchangeSerial = 0;
const void *gOwner = nullptr;
bool gAbandoned = false;
bool gLastAbandoned = false;
// A reply or block of the exchange running (or of the last one) did not come.
bool gExchangeFailed = false;
// A command waiting for the running exchange to end: what it runs, what it
// was (none: a call given to afterExchange()), and what undoes its waiting
// when it is dropped.
struct Waiting {
    std::function<void()> run;
    std::optional<ExchangeCommand> command;
    std::function<void()> dropped;
    bool forInstrument() const { return command && whileBusy(*command) == WhileBusy::Queue; }
    bool abandonsFirst() const { return command && whileBusy(*command) == WhileBusy::AbandonFirst; }
};
// The commands waiting for the running exchange to end, in the order given,
// and whether a turn of the event loop is asked to run them.
std::deque<Waiting> &queued()
{
    static std::deque<Waiting> q;
    return q;
}

// Drops the commands queued for the instrument (their lines never go out),
// telling each that it will not run.
void dropForInstrument()
{
    std::vector<std::function<void()>> told;
    auto &q = queued();
    for (auto it = q.begin(); it != q.end();) {
        if (it->forInstrument()) {
            told.push_back(std::move(it->dropped));
            it = q.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto &fn : told)
        if (fn)
            fn();
}
bool gRunQueuedPosted = false;

// Runs the queued commands in order, each as soon as no exchange runs: one
// that begins an exchange runs it whole before the next is taken (what it
// queues goes behind the rest).
void runQueued()
{
    gRunQueuedPosted = false;
    while (!queued().empty() && gExchangeDepth == 0) {
        const std::function<void()> fn = std::move(queued().front().run);
        queued().pop_front();
        fn();
    }
}

// A timer of the clock in force that runs them too, whichever comes first (a
// test's clock may move on without the event loop turning); made again only
// when another clock has been put in force.
// (Kept to the end of the program, never destroyed after the event loop.)
ClockTimer &runQueuedTimer()
{
    static ClockTimer *t = nullptr;
    static quint64 serial = 0;
    if (!t || serial != appClockSerial()) {
        delete t;
        t = appClock().makeTimer().release();
        serial = appClockSerial();
        t->setSingleShot(true);
        t->onTimeout = [] { runQueued(); };
    }
    return *t;
}

// The queued commands run in a later turn of the event loop, never inside
// the code that ended the exchange.
void postRunQueued()
{
    if (gRunQueuedPosted || queued().empty())
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        runQueued();
        return;
    }
    gRunQueuedPosted = true;
    QMetaObject::invokeMethod(app, [] { runQueued(); }, Qt::QueuedConnection);
    runQueuedTimer().start(0);
}
// What the first invalid reply of the exchange was to answer, and whether
// it was a block of another size than asked.
QString gInvalidReply;
bool gInvalidBlock = false;
} // namespace

ExchangeScope::ExchangeScope(const void *owner)
{
    if (gExchangeDepth++ == 0) {
        ++gExchangeSerial;
        gOwner = owner;
        gLastAbandoned = false;
    }
}

ExchangeScope::~ExchangeScope()
{
    if (--gExchangeDepth > 0)
        return;
    gOwner = nullptr;
    gLastAbandoned = gAbandoned;
    const bool abandoned = gAbandoned;
    gAbandoned = false;
    noticeExchangeEnded(abandoned);
    // What the exchange brought in (settings, an item's record) is taken up
    // by the windows that show it.
    noteSettingsChanged();
    postRunQueued();
}

bool exchangeRunning()
{
    return gExchangeDepth > 0;
}

quint64 exchangeSerial()
{
    return gExchangeDepth > 0 ? gExchangeSerial : 0;
}

void abandonExchange()
{
    if (gExchangeDepth == 0 || gAbandoned)
        return;
    gAbandoned = true;
    noticeExchangeAbandoned();
}

bool abandonExchangeOf(const void *owner)
{
    if (!owner || gExchangeDepth == 0 || gOwner != owner)
        return false;
    abandonExchange();
    return true;
}

const void *exchangeOwner()
{
    return gExchangeDepth > 0 ? gOwner : nullptr;
}

bool exchangeAbandoned()
{
    return gAbandoned;
}

bool lastExchangeAbandoned()
{
    return gLastAbandoned;
}

LinkExchange::LinkExchange(const void *owner) : outermost_(!exchangeRunning()), scope_(owner)
{
    if (outermost_) {
        gExchangeFailed = false;
        gInvalidReply.clear();
        gInvalidBlock = false;
    }
}

bool exchangeFailed()
{
    return gExchangeFailed;
}

void noteReplyMissing()
{
    gExchangeFailed = true;
}

void noteReplyInvalid(const QString &name)
{
    if (!gExchangeFailed && gInvalidReply.isEmpty())
        gInvalidReply = name.isEmpty() ? QStringLiteral("?") : name;
    gExchangeFailed = true;
}

void noteBlockInvalid(const QString &name)
{
    if (!gExchangeFailed && gInvalidReply.isEmpty())
        gInvalidBlock = true;
    noteReplyInvalid(name);
}

const QString &exchangeInvalidReply()
{
    return gInvalidReply;
}

bool exchangeInvalidBlock()
{
    return gInvalidBlock && !gInvalidReply.isEmpty();
}

bool beginExchange(ExchangeCommand command, std::function<void()> run, std::function<void()> dropped)
{
    if (!run)
        return false;
    if (gExchangeDepth == 0) {
        // What still waits for the end of the last exchange goes first.
        runQueued();
        run();
        return true;
    }
    auto &q = queued();
    switch (whileBusy(command)) {
    case WhileBusy::Refuse:
        refuseWhileBusy();
        return false;
    case WhileBusy::AbandonFirst: {
        abandonExchange();
        // Once, however often it is asked before it runs.
        if (std::any_of(q.begin(), q.end(), [command](const Waiting &w) { return w.command == command; }))
            return false;
        // Nothing queued for the instrument goes out before it (nor after
        // it): it runs first once the exchange has unwound, behind the
        // commands of its kind given before it.
        dropForInstrument();
        const auto at = std::find_if(q.begin(), q.end(), [](const Waiting &w) { return !w.abandonsFirst(); });
        q.insert(at, Waiting{std::move(run), command, {}});
        return false;
    }
    case WhileBusy::Queue:
        // The link is being closed: nothing more goes to the instrument.
        if (std::any_of(q.begin(), q.end(), [](const Waiting &w) { return w.abandonsFirst(); })) {
            if (dropped)
                dropped();
            return false;
        }
        break;
    }
    q.push_back(Waiting{std::move(run), command, std::move(dropped)});
    return false;
}

void afterExchange(std::function<void()> fn)
{
    if (!fn)
        return;
    if (gExchangeDepth == 0) {
        fn();
        return;
    }
    queued().push_back(Waiting{std::move(fn), std::nullopt, {}});
}

bool commandsQueued()
{
    return !queued().empty();
}
