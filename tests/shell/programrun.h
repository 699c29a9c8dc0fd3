#pragma once
// The program's own event loop run over a loaded main window, as a test
// drives it: a watch ends the loop with a code of its own once nothing more
// is going to happen in it (no exchange runs, nothing waits for one, no
// dialog is open, for many turns), so that a program that would run on for
// good shows as such instead of hanging the test.

#include "shell/exchangefixture.h"

#include "platform/modalwindows.h"
#include "shell/programloop.h"

#include <QTimer>
#include <QWindow>

#include <functional>

// How the program's loop ended: the program ended it (0), or the watch did,
// with the main window in view or with no window in view.
constexpr int Ended = 0;
constexpr int StayedInView = 101;
constexpr int RunsOnUnseen = 102;
constexpr int NeverSettled = 103;

inline QString endName(int code)
{
    switch (code) {
    case Ended: return QStringLiteral("the program ended");
    case StayedInView: return QStringLiteral("the program runs on in view");
    case RunsOnUnseen: return QStringLiteral("the program runs on with no window in view");
    case NeverSettled: return QStringLiteral("the program never settled");
    }
    return QStringLiteral("the loop returned %1").arg(code);
}

// Runs the program's event loop over f's main window, with start given in
// its first turn; returns how the loop ended. The watch counts the loop's
// turns once start has returned: when for many turns in a row no exchange
// runs and nothing waits for one, the program has settled, and the watch ends
// the loop with the code of what it shows.
inline int runProgram(ExchangeFixture &f, const std::function<void()> &start)
{
    bool started = false;
    int state = -1;
    int sameFor = 0;
    int turns = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!started)
            return;
        if (++turns > 100000) {
            QCoreApplication::exit(NeverSettled);
            return;
        }
        if (exchangeRunning() || commandsQueued() || modalWindowOpen()) {
            sameFor = 0;
            return;
        }
        const int now = f.main->isVisible() ? StayedInView : RunsOnUnseen;
        sameFor = now == state ? sameFor + 1 : 0;
        state = now;
        if (sameFor >= 50)
            QCoreApplication::exit(now);
    });
    watch.start();
    QTimer::singleShot(0, f.main.get(), [&] {
        start();
        started = true;
    });
    return runProgramLoop(*f.main);
}

// The main window is in view with its window-system window: the user can
// see it and work in it.
inline bool inView(const ExchangeFixture &f)
{
    const QWindow *w = f.main->windowHandle();
    return f.main->isVisible() && w && w->handle() && w->isVisible();
}
