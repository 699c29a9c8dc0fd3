#include "platform/ui/showwhendone.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <deque>

namespace {

struct WaitingShow {
    QString key;
    std::function<void()> show;
    QPointer<const QObject> context;
    bool hasContext = false;
    // The turn of the event loop that runs it.
    quint64 turn = 0;
};

struct Waiting {
    // In the order handed over; a show leaves the list only as it starts.
    std::deque<WaitingShow> shows;
    // A turn of the event loop is asked for the shows waiting.
    bool turnAsked = false;
    // The turn the shows handed over now wait for: the next one to start.
    quint64 turn = 1;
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

void runWaitingShows(quint64 generation, quint64 turn)
{
    Waiting &w = waiting();
    if (generation != w.generation)
        return;
    w.turnAsked = false;
    w.turn = turn + 1;
    // The shows of this turn, one at a time from the front: those behind the
    // one running still wait (and are seen waiting). Shows handed over while
    // one runs (from inside a message box's own loop) wait for a turn of
    // their own.
    const auto ofThisTurn = [turn](const WaitingShow &s) { return s.turn == turn; };
    for (;;) {
        const auto it = std::find_if(w.shows.begin(), w.shows.end(), ofThisTurn);
        if (it == w.shows.end())
            return;
        WaitingShow s = std::move(*it);
        w.shows.erase(it);
        if ((s.hasContext && !s.context) || !s.show)
            continue;
        w.running.append(s.key);
        s.show();
        if (generation != w.generation)
            return; // the dialogs were replaced meanwhile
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
        QCoreApplication::instance(),
        [generation = w.generation, turn = w.turn] { runWaitingShows(generation, turn); }, Qt::QueuedConnection);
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
    w.shows.push_back({key, std::move(show), context, context != nullptr, w.turn});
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
