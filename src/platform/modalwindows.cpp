#include "platform/modalwindows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The modal windows open now, and the seams' dialogs that stand for one.
std::vector<QPointer<QWidget>> &modalWindows()
{
    static std::vector<QPointer<QWidget>> v;
    return v;
}
int gModalScopes = 0;
bool gModalOpen = false;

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
    v.erase(std::remove_if(v.begin(), v.end(), [](const QPointer<QWidget> &w) { return !w || !w->isVisible(); }),
            v.end());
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
    if (std::find(v.begin(), v.end(), w) == v.end())
        v.emplace_back(w);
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
    const auto it = std::find(v.begin(), v.end(), w);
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

ModalWindowScope::ModalWindowScope()
{
    ensureWatch();
    ++gModalScopes;
    modalWindowsChanged();
}

ModalWindowScope::~ModalWindowScope()
{
    --gModalScopes;
    modalWindowsChanged();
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
