#include "platform/ui/showwhendone.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <vector>

namespace {

struct WaitingShow {
    QString key;
    std::function<void()> show;
    QPointer<const QObject> context;
    bool hasContext = false;
};

struct Waiting {
    std::vector<WaitingShow> shows;
    // A turn of the event loop is asked for the shows waiting.
    bool turnAsked = false;
    // Counts the drops, so that a turn asked before one runs nothing.
    quint64 generation = 0;
    // The keys of the shows running now (one inside another's loop too).
    QStringList running;
};

Waiting &waiting()
{
    static Waiting w;
    return w;
}

void runWaitingShows(quint64 generation)
{
    Waiting &w = waiting();
    if (generation != w.generation)
        return;
    w.turnAsked = false;
    // Shows handed over while these run (from inside a message box's own
    // loop) wait for a turn of their own.
    std::vector<WaitingShow> shows = std::move(w.shows);
    w.shows.clear();
    for (WaitingShow &s : shows) {
        if (generation != w.generation)
            return; // the dialogs were replaced meanwhile
        if (s.hasContext && !s.context)
            continue;
        if (!s.show)
            continue;
        w.running.append(s.key);
        s.show();
        w.running.removeOne(s.key);
    }
}

void askTurn()
{
    Waiting &w = waiting();
    if (w.turnAsked || !QCoreApplication::instance())
        return;
    w.turnAsked = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [generation = w.generation] { runWaitingShows(generation); },
        Qt::QueuedConnection);
}

} // namespace

void showWhenDone(const QString &key, std::function<void()> show, const QObject *context)
{
    Waiting &w = waiting();
    if (!key.isEmpty()) {
        for (const WaitingShow &s : w.shows)
            if (s.key == key)
                return;
        if (w.running.contains(key))
            return;
    }
    w.shows.push_back({key, std::move(show), context, context != nullptr});
    askTurn();
}

void messageWhenDone(MsgIcon icon, const QString &title, const QString &text)
{
    const QString key = QStringLiteral("message\n%1\n%2\n%3").arg(int(icon)).arg(title, text);
    showWhenDone(key, [icon, title, text] { ui().message(icon, title, text, MsgButtons::Ok); });
}

int showsWaiting()
{
    return int(waiting().shows.size());
}

void dropWaitingShows()
{
    Waiting &w = waiting();
    w.shows.clear();
    w.turnAsked = false;
    w.running.clear();
    ++w.generation;
}
