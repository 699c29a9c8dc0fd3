#include "platform/modalwindows.h"

#include "platform/clock.h"
#include "platform/pump.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The modal windows open now, and whether each holds a wait of the link
// beneath it (it opened while one ran).
struct OpenModal {
    QPointer<QWidget> window;
    bool holds = false;
};
std::vector<OpenModal> &modalWindows()
{
    static std::vector<OpenModal> v;
    return v;
}
// The seams' dialogs that stand for one, and how many of them hold a wait.
int gModalScopes = 0;
int gHoldingScopes = 0;
bool gModalOpen = false;

// The time waits were held (timeHeldMs()): the sum of the spells that have
// ended, and the start of the one going on (-1: none), on the clock whose
// serial is gHeldClock.
qint64 gHeldTotal = 0;
qint64 gHeldSince = -1;
quint64 gHeldClock = 0;
bool gHeldClockKnown = false;

// A clock put in force since starts the account afresh.
void syncHeldClock()
{
    if (gHeldClockKnown && gHeldClock == appClockSerial())
        return;
    gHeldClockKnown = true;
    gHeldClock = appClockSerial();
    gHeldTotal = 0;
    if (gHeldSince >= 0)
        gHeldSince = appClock().nowMs();
}

bool anyHolding()
{
    if (gHoldingScopes > 0)
        return true;
    for (const OpenModal &m : modalWindows())
        if (m.holds && m.window && m.window->isVisible())
            return true;
    return false;
}

// Starts or ends a spell of held time as the first holding window opens or
// the last one closes.
void heldChanged()
{
    syncHeldClock();
    const bool holding = anyHolding();
    if (holding && gHeldSince < 0) {
        gHeldSince = appClock().nowMs();
    } else if (!holding && gHeldSince >= 0) {
        gHeldTotal += std::max<qint64>(0, appClock().nowMs() - gHeldSince);
        gHeldSince = -1;
    }
}

std::function<void(bool)> &modalNotice()
{
    static std::function<void(bool)> n;
    return n;
}

// Tells the notice when the first modal window has opened or the last one
// has closed.
void modalWindowsChanged()
{
    auto &v = modalWindows();
    v.erase(std::remove_if(v.begin(), v.end(), [](const OpenModal &m) { return !m.window || !m.window->isVisible(); }),
            v.end());
    heldChanged();
    const bool open = gModalScopes > 0 || !v.empty();
    if (open == gModalOpen)
        return;
    gModalOpen = open;
    if (modalNotice())
        modalNotice()(open);
}

constexpr char ModalWatchedProperty[] = "kelvoModalWatched";

void noteModalShown(QWidget *w)
{
    auto &v = modalWindows();
    if (std::none_of(v.begin(), v.end(), [w](const OpenModal &m) { return m.window == w; }))
        v.push_back({w, linkWaitRunning()});
    // A window destroyed while shown counts as closed.
    if (!w->property(ModalWatchedProperty).toBool()) {
        w->setProperty(ModalWatchedProperty, true);
        QObject::connect(w, &QObject::destroyed, QCoreApplication::instance(), [] { modalWindowsChanged(); });
    }
    modalWindowsChanged();
}

void noteModalHidden(QWidget *w)
{
    auto &v = modalWindows();
    const auto it = std::find_if(v.begin(), v.end(), [w](const OpenModal &m) { return m.window == w; });
    if (it == v.end())
        return;
    v.erase(it);
    modalWindowsChanged();
}

// Watches every window shown and hidden; it only looks, and lets every event
// through.
class ModalWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (e->type() == QEvent::Show && w->isWindow() && w->isModal())
            noteModalShown(w);
        else if (e->type() == QEvent::Hide)
            noteModalHidden(w);
        return false;
    }
};

void ensureWatch()
{
    static QPointer<ModalWatch> watch;
    QCoreApplication *app = QCoreApplication::instance();
    if (watch || !app)
        return;
    watch = new ModalWatch(app);
    app->installEventFilter(watch);
}

} // namespace

// Watching from the start: a modal window open before a continuous refresh
// begins is known as open.
Q_COREAPP_STARTUP_FUNCTION(ensureWatch)

ModalWindowScope::ModalWindowScope() : holds_(linkWaitRunning())
{
    ensureWatch();
    ++gModalScopes;
    if (holds_)
        ++gHoldingScopes;
    modalWindowsChanged();
}

ModalWindowScope::~ModalWindowScope()
{
    --gModalScopes;
    if (holds_)
        --gHoldingScopes;
    modalWindowsChanged();
}

qint64 timeHeldMs()
{
    syncHeldClock();
    return gHeldTotal + (gHeldSince >= 0 ? std::max<qint64>(0, appClock().nowMs() - gHeldSince) : 0);
}

bool waitHeld()
{
    return gHeldSince >= 0;
}

bool modalWindowOpen()
{
    return gModalOpen;
}

void setModalWindowNotice(std::function<void(bool)> n)
{
    modalNotice() = std::move(n);
    ensureWatch();
}
