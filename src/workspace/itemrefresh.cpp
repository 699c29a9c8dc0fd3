#include "workspace/itemrefresh.h"

#include "app/appstate.h"
#include "link/cmdfunc.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/ui/focusreturn.h"
#include "platform/ui/ui.h"
#include "texts/messagetable.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>

#include <memory>
#include <optional>

namespace {

bool connected()
{
    return app().link.LinkConnected != 0;
}

int intervalMs()
{
    return qMax(1, int(app().shell.RefreshInterval));
}

// The Refresh button disabled while its load runs (or its stop unwinds, or a
// window stands over the refresh) gets the keyboard focus back with its
// enabling, when it had it.
FocusReturn gButtonFocus;

} // namespace

namespace {

// The second click of a double click is no press of the button: it neither
// goes down nor clicks (its release finds it up).
class OnePressPerDoubleClick final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *e) override { return e->type() == QEvent::MouseButtonDblClick; }
};

} // namespace

void makeRefreshButton(QAbstractButton *button)
{
    if (button)
        button->installEventFilter(new OnePressPerDoubleClick(button));
}

bool &autoRefreshOn(RefreshKind kind)
{
    AutoRefreshFlags &f = app().measure.AutoRefresh;
    switch (kind) {
    case RefreshKind::Wave: return f.WaveAutoRefreshOn;
    case RefreshKind::Data: return f.DataAutoRefreshOn;
    case RefreshKind::Measure: break;
    }
    return f.MeasAutoRefreshOn;
}

namespace {

// The Refresh command whose load or loop is innermost on the stack, and
// whether a press has already asked it to stop.
const RefreshWindow *gRunning = nullptr;
bool gStopAsked = false;
int gPauseDepth = 0;

class RunningRefresh {
public:
    explicit RunningRefresh(const RefreshWindow &w) : outer_(gRunning), outerStopAsked_(gStopAsked)
    {
        gRunning = &w;
        gStopAsked = false;
    }
    ~RunningRefresh()
    {
        gRunning = outer_;
        gStopAsked = outerStopAsked_;
        if (!outer_)
            gPauseDepth = 0;
    }
    RunningRefresh(const RunningRefresh &) = delete;
    RunningRefresh &operator=(const RunningRefresh &) = delete;

private:
    const RefreshWindow *outer_;
    bool outerStopAsked_;
};

// A modal window open over a continuous refresh (a file dialog, a message, a
// dialog of any kind, opened between two loads or by a load): the refresh
// cannot go on until it closes, and shows that it waits. Not the message of a
// load that failed (a reply that did not come, the link lost): that refresh
// ends when the message closes, and nothing says it will go on.
std::optional<RefreshPause> &modalPause()
{
    static std::optional<RefreshPause> p;
    return p;
}

void pauseWhileModal(bool open)
{
    if (!open)
        modalPause().reset();
    else if (!modalPause() && connected() && !exchangeFailed())
        modalPause().emplace();
}

// A press (in window pressed) that ends the running continuous refresh of its
// kind: the button shows Refresh, disabled, at once; the loop below unwinds
// and enables it. The exchange in progress is given up only when it is the
// pressed window's own load: one the window did not begin runs to its end.
void askRunningToStop(const RefreshWindow &pressed)
{
    const RefreshWindow &r = *gRunning;
    autoRefreshOn(r.kind) = false;
    gStopAsked = true;
    abandonExchangeOf(pressed.window);
    if (!r.unloaded()) {
        r.setRefreshPictures(false);
        disableKeepingFocus(r.button, gButtonFocus);
    }
}

} // namespace

namespace {

// A press that starts a refresh (no exchange runs): one load, or a
// continuous refresh, until its end.
void startRefresh(const RefreshWindow &w)
{
    AutoRefreshFlags &f = app().measure.AutoRefresh;
    bool &on = autoRefreshOn(w.kind);
    const RunningRefresh running(w);
    // Ends the running one at its next test, here or in another window.
    on = false;
    *w.refreshActive = true;
    bool *refreshing = w.refreshing();
    if (!refreshing)
        return;
    if (!*refreshing) {
        *w.refreshDoc = qint16(w.slot);
        if (app().transfer.TransferBusy) {
            // refused; the closing steps below
        } else if (!connected()) {
            ui().message(MsgIcon::Exclamation, QStringLiteral("Kelvoscope"), message(Msg::MsgConnectFirst),
                         MsgButtons::Ok);
        } else if (app().shell.RefreshType == QLatin1String("Single")) {
            disableKeepingFocus(w.button, gButtonFocus);
            w.load();
        } else {
            // Each tick of the refresh clock releases one load, whatever the
            // interval option says by then.
            const auto loadOnce = [&w, &f, &on] {
                w.load();
                // A reply that was not valid ends a continuous refresh at
                // once: its load has said so, once, and another cycle would
                // only meet it again.
                if (!exchangeInvalidReply().isEmpty())
                    on = false;
                f.RefreshElapsed = 0;
                w.clock->stop();
                w.clock->start(intervalMs());
            };
            const auto goesOn = [&w, &on] {
                return on && connected() && !app().transfer.TransferBusy && !w.unloaded();
            };
            w.setRefreshPictures(true);
            *refreshing = true;
            on = true;
            setModalWindowNotice(pauseWhileModal);
            loadOnce();
            // A turn that waits for another exchange to end, and whether this
            // loop still stands when it comes.
            bool turnWaits = false;
            const auto loop = std::make_shared<bool>(true);
            while (goesOn()) {
                // Each load begins as a turn of the refresh: what was queued
                // for the end of an exchange (a key's line, a Disconnect given
                // during an upload run from this loop's wait) goes first.
                if (f.RefreshElapsed != 0 && !turnWaits) {
                    f.RefreshElapsed = 0;
                    w.clock->stop();
                    turnWaits = true;
                    beginExchange(
                        ExchangeCommand::RefreshTurn,
                        [loop, &turnWaits, &goesOn, &loadOnce] {
                            if (!*loop)
                                return;
                            turnWaits = false;
                            if (goesOn())
                                loadOnce();
                        },
                        // Dropped by a Disconnect or a close: the next turn
                        // comes an interval later, if the refresh goes on.
                        [loop, &turnWaits, &w] {
                            if (!*loop)
                                return;
                            turnWaits = false;
                            w.clock->stop();
                            w.clock->start(intervalMs());
                        });
                    continue;
                }
                waitEvents(intervalMs());
            }
            *loop = false;
        }
    }
    // Every path ends here. A window that unloaded meanwhile leaves its
    // controls alone (its unload has ended the refresh).
    if (w.unloaded())
        return;
    w.setRefreshPictures(false);
    if (bool *now = w.refreshing())
        *now = false;
    on = false;
    w.clock->stop();
    enableGivingFocusBack(w.button, gButtonFocus);
}

} // namespace

void RunItemRefresh(const RefreshWindow &w)
{
    const bool on = autoRefreshOn(w.kind);
    for (RefreshKind other : {RefreshKind::Wave, RefreshKind::Data, RefreshKind::Measure})
        if (other != w.kind && autoRefreshOn(other))
            return;
    if (gRunning) {
        const bool sameKind = gRunning->kind == w.kind;
        const bool sameWindow = sameKind && gRunning->slot == w.slot;
        // A press during a load stops the running continuous refresh of its
        // kind, once; between two loads a press in the refreshing window
        // stops it, once, and one in another window of the kind takes over
        // (below).
        if (exchangeRunning() ? sameKind && on : sameWindow || (sameKind && gStopAsked)) {
            if (on)
                askRunningToStop(w);
            return;
        }
        // The stop asked for is still unwinding.
        if (sameKind && gStopAsked)
            return;
    }
    // A disabled button (a load runs) takes no press, from the mouse or a key.
    if (!w.button || !w.button->isEnabled())
        return;
    // Any other press during an exchange would start a second one: refused.
    beginExchange(ExchangeCommand::Refresh, [&w] { startRefresh(w); });
}

RefreshPause::RefreshPause()
{
    if (!gRunning || !autoRefreshOn(gRunning->kind) || gPauseDepth++ > 0)
        return;
    paused_ = true;
    if (!gRunning->unloaded()) {
        gRunning->setRefreshPictures(false);
        disableKeepingFocus(gRunning->button, gButtonFocus);
    }
    noteRefreshPaused(true);
}

RefreshPause::~RefreshPause()
{
    if (!paused_)
        return;
    noteRefreshPaused(false);
    if (!gRunning)
        return;
    gPauseDepth = 0;
    if (gRunning->unloaded())
        return;
    if (autoRefreshOn(gRunning->kind)) {
        gRunning->setRefreshPictures(true);
        enableGivingFocusBack(gRunning->button, gButtonFocus);
    }
}

bool refreshPaused()
{
    return gPauseDepth > 0;
}

void EndItemRefreshOnUnload(RefreshKind kind, const std::function<void()> &stopRunning)
{
    bool &on = autoRefreshOn(kind);
    if (!on)
        return;
    on = false;
    stopRunning();
}
