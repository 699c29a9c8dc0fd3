#include "platform/modalwindows.h"

#include "platform/pump.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The modal windows open now, each with the mark of the waits it holds
// (holdLinkWaits(): those living as it opened).
struct OpenModal {
    QPointer<QWidget> window;
    quint64 mark = 0;
    quint64 opening = 0; // its number in the order of openings
};
std::vector<OpenModal> &modalWindows()
{
    static std::vector<OpenModal> v;
    return v;
}
// The seams' dialogs that stand for one, by their numbers.
std::vector<quint64> &modalScopes()
{
    static std::vector<quint64> v;
    return v;
}
int gModalScopes = 0;
bool gModalOpen = false;
quint64 gOpenings = 0;

std::function<void(bool)> &modalNotice()
{
    static std::function<void(bool)> n;
    return n;
}

// A window is closed once the program has hidden it (a minimised one is still
// visible) or it is gone.
bool closed(const OpenModal &m)
{
    return !m.window || !m.window->isVisible();
}

// Ends the spells of the windows closed, and tells the notice when the first
// modal window has opened or the last one has closed.
void modalWindowsChanged()
{
    auto &v = modalWindows();
    for (auto it = v.begin(); it != v.end();) {
        if (closed(*it)) {
            const quint64 mark = it->mark;
            it = v.erase(it);
            releaseLinkWaits(mark);
        } else {
            ++it;
        }
    }
    const bool open = gModalScopes > 0 || !v.empty();
    if (open == gModalOpen)
        return;
    gModalOpen = open;
    if (modalNotice())
        modalNotice()(open);
}

constexpr char ModalWatchedProperty[] = "kelvoModalWatched";

// A modal window shown: it opens, unless it is open already (a window
// restored from its icon, or shown again by the window system).
void noteModalShown(QWidget *w)
{
    auto &v = modalWindows();
    if (std::none_of(v.begin(), v.end(), [w](const OpenModal &m) { return m.window == w; }))
        v.push_back({w, holdLinkWaits(), ++gOpenings});
    // A window destroyed while shown counts as closed.
    if (!w->property(ModalWatchedProperty).toBool()) {
        w->setProperty(ModalWatchedProperty, true);
        QObject::connect(w, &QObject::destroyed, QCoreApplication::instance(), [] { modalWindowsChanged(); });
    }
    modalWindowsChanged();
}

// A window hidden: closed when the program hid it. A window minimised or
// hidden by the window system gets a Hide of its own and stays visible (and
// open) all the same.
void noteModalHidden(QWidget *w)
{
    const auto &v = modalWindows();
    if (std::any_of(v.begin(), v.end(), [w](const OpenModal &m) { return m.window == w; }))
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
        if (e->type() == QEvent::Show && w->isWindow() && w->isModal() && w->isVisible())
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

ModalWindowScope::ModalWindowScope() : mark_(holdLinkWaits()), opening_(++gOpenings)
{
    ensureWatch();
    ++gModalScopes;
    modalScopes().push_back(opening_);
    modalWindowsChanged();
}

ModalWindowScope::~ModalWindowScope()
{
    --gModalScopes;
    auto &scopes = modalScopes();
    if (const auto it = std::find(scopes.begin(), scopes.end(), opening_); it != scopes.end())
        scopes.erase(it);
    releaseLinkWaits(mark_);
    modalWindowsChanged();
}

bool modalWindowOpen()
{
    return gModalOpen;
}

quint64 modalWindowsOpened()
{
    return gOpenings;
}

bool modalWindowOpenSince(quint64 opening)
{
    const auto &scopes = modalScopes();
    if (std::any_of(scopes.begin(), scopes.end(), [opening](quint64 n) { return n > opening; }))
        return true;
    const auto &windows = modalWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [opening](const OpenModal &m) { return m.opening > opening && !closed(m); });
}

void setModalWindowNotice(std::function<void(bool)> n)
{
    modalNotice() = std::move(n);
    ensureWatch();
}
