/*
 * Gathers settings-change notes into one posted event per turn of the event loop, emitted as
 * changed() by a single notice object the application owns. noteSettingsChanged() posts it, and
 * onSettingsChanged() ties a callback to it.
 */
#include "platform/settingsnotice.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

class SettingsNotice final : public QObject {
    Q_OBJECT
public:
    void post()
    {
        // Three notes made before the event arrives post one event, so changed() fires once.
        if (posted_)
            return;
        posted_ = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

signals:
    void changed();

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // Cleared before emitting, so a note made inside a slot posts a new notice.
        posted_ = false;
        emit changed();
        return true;
    }

private:
    bool posted_ = false;
};

SettingsNotice *notice()
{
    if (!QCoreApplication::instance())
        return nullptr;
    // Lives as long as the application: a notice may be on its way while the
    // windows that wait for it go.
    static QObject *holder = nullptr;
    if (!holder) {
        holder = new SettingsNotice;
        // A later application object then gets a new notice, not the deleted one.
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { holder = nullptr; });
        holder->setParent(QCoreApplication::instance());
    }
    return static_cast<SettingsNotice *>(holder);
}

} // namespace

void noteSettingsChanged()
{
    if (SettingsNotice *n = notice())
        n->post();
}

QMetaObject::Connection onSettingsChanged(QObject *receiver, std::function<void()> f)
{
    SettingsNotice *n = notice();
    if (!n || !receiver)
        return {};
    // With receiver as context, the connection ends when receiver is destroyed.
    return QObject::connect(n, &SettingsNotice::changed, receiver, [f = std::move(f)] { f(); });
}

#include "settingsnotice.moc"
