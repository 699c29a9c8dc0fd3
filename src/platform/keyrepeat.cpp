#include "platform/keyrepeat.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

#include <map>

namespace {

struct Release {
    ulong stamp = 0;   // the window system's time stamp (0: none)
    qint64 atMs = 0;   // the program's clock when it was handled
};

// Each key's last release.
std::map<int, Release> &releases()
{
    static std::map<int, Release> m;
    return m;
}

// Notes the window system's key releases as they reach their window, before
// any control sees them; it lets every event through.
class ReleaseWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyRelease && e->spontaneous() && !o->isWidgetType() && qobject_cast<QWindow *>(o)) {
            const auto *key = static_cast<const QKeyEvent *>(e);
            releases()[key->key()] = Release{key->timestamp(), appClock().nowMs()};
        }
        return false;
    }
};

void ensureWatch()
{
    static QPointer<ReleaseWatch> watch;
    QCoreApplication *app = QCoreApplication::instance();
    if (watch || !app)
        return;
    watch = new ReleaseWatch(app);
    app->installEventFilter(watch);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(ensureWatch)

bool keyRepeats(const QKeyEvent *key)
{
    ensureWatch();
    if (!key)
        return false;
    if (key->isAutoRepeat())
        return true;
    if (key->type() != QEvent::KeyPress && key->type() != QEvent::ShortcutOverride)
        return false;
    const auto it = releases().find(key->key());
    if (it == releases().end())
        return false;
    const Release &r = it->second;
    if (key->timestamp() != 0 && r.stamp != 0)
        return key->timestamp() >= r.stamp && key->timestamp() - r.stamp <= ulong(KeyRepeatGapMs);
    const qint64 since = appClock().nowMs() - r.atMs;
    return since >= 0 && since <= KeyRepeatGapMs;
}
